/*
 * Checks two pure text functions through tables of input and expected result, with no file,
 * directory or environment variable set up first. One table decides whether a path ends in a DOS
 * device name, the other how host text is rendered for a message. Rows are independent, and a
 * failed one is reported by its path or label while the rest still run.
 */
#include "platform/dos_path.h"

#include <gtest/gtest.h>

#include <string>

namespace visitlog {
namespace {

// Only the last component counts, cut at its first dot: LPT9.TXT.BBS gives LPT9, a device, while
// CON\TODAY.BBS gives TODAY. Case, a drive prefix and a blank before the dot make no difference.
TEST(NamesDosDeviceTest, TheLastNameWithoutItsExtension) {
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

// Host text for a message: valid UTF-8 as it is, every other byte and
// every control character as <XX>.
TEST(HostTextForPeopleTest, ValidUtf8StaysAndEveryOtherByteIsShownInHex) {
  const struct {
    const char* Name;
    // Some literals are split before "b" because b is a hex digit and would otherwise extend the
    // \x escape.
    std::string Text;
    // C2 85 is well-formed but encodes control U+0085, so both its bytes appear in hex.
    std::string Shown;
  } cases[] = {
      {"plain", "/srv/WC/DATA/", "/srv/WC/DATA/"},
      {"two-byte letter", "/srv/m\xc3\xbc/WC/", "/srv/m\xc3\xbc/WC/"},
      {"three-byte sign", "/srv/\xe2\x82\xac/", "/srv/\xe2\x82\xac/"},
      {"four-byte character", "/srv/\xf0\x9f\x98\x80/", "/srv/\xf0\x9f\x98\x80/"},
      {"code page 437 byte", "/srv/WC/D\x9aTA", "/srv/WC/D<9A>TA"},
      {"cut sequence at the end", "/srv/m\xc3", "/srv/m<C3>"},
      {"cut sequence inside", "/srv/\xe2\x82/x", "/srv/<E2><82>/x"},
      {"overlong slash",
       "/a\xc0\xaf"
       "b",
       "/a<C0><AF>b"},
      {"overlong three bytes", "\xe0\x80\xaf", "<E0><80><AF>"},
      {"surrogate", "\xed\xa0\x80", "<ED><A0><80>"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "<F4><90><80><80>"},
      {"lone continuation",
       "a\x80"
       "b",
       "a<80>b"},
      {"escape", "a\x1b[2Jb", "a<1B>[2Jb"},
      {"line end", "a\nb", "a<0A>b"},
      {"delete", "a\x7f", "a<7F>"},
      {"C1 control",
       "a\xc2\x85"
       "b",
       "a<C2><85>b"},
      {"no-break space",
       "a\xc2\xa0"
       "b",
       "a\xc2\xa0"
       "b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HostTextForPeople(c.Text), c.Shown) << c.Name;
  }
}

}  // namespace
}  // namespace visitlog
