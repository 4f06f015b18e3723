/*
 * Checks that NamesDosDevice finds a device name behind either separator, after a drive letter and
 * in any letter case.
 */
#include "platform/dos_path.h"

#include <gtest/gtest.h>

namespace visitlog {
namespace {

TEST(NamesDosDeviceTest, TheLastNameWithoutItsExtension) {
  // The last name counts up to its first dot, so LPT9.TXT.BBS is LPT9; COM0 and COM10 are no
  // devices.
  const std::pair<const char*, bool> cases[] = {
      {"CON.BBS", true},
      {"con", true},
      {".\\..\\..\\DISPLAY\\C0\\NUL.BBS", true},
      {"c:\\wc\\display\\Com1.BBS", true},
      {"C:AUX", true},
      {"PRN .BBS", true},
      {"LPT9.TXT.BBS", true},
      {"CLOCK$.BBS", true},
      {"CONOUT$", true},
      {"/tmp/board/conin$.bbs", true},
      {"COM0.BBS", false},
      {"COM10.BBS", false},
      {"LPT.BBS", false},
      {"CONSOLE.BBS", false},
      {"NULL.BBS", false},
      {"CON\\TODAY.BBS", false},
      {"TODAY.BBS", false},
      {"", false},
  };
  for (const auto& [path, device] : cases) EXPECT_EQ(NamesDosDevice(path), device) << path;
}

}  // namespace
}  // namespace visitlog
