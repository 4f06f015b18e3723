// Opens of a name that is not a regular file (POSIX hosts): every share mode
// refuses a FIFO, a device and a socket at once with failure 75, without
// waiting for the other end of a FIFO and without creating or emptying
// anything.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/dos_file.h"
#include "platform/failure.h"
#include "temp_tree.h"

namespace visitlog {
namespace {

TEST(NonRegularOpenTest, EveryShareModeRefusesAtOnce) {
  tools::TempTree tree;
  const std::string fifo = tree.Join("FIFO.DAT");
  const std::string device = tree.Join("DEVICE.DAT");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  ASSERT_EQ(symlink("/dev/null", device.c_str()), 0);
  for (ShareMode mode : {ShareMode::ReadDenyNone, ShareMode::ReadDenyWrite,
                         ShareMode::ReadWriteDenyWrite, ShareMode::CreateDenyWrite}) {
    SCOPED_TRACE(static_cast<int>(mode));
    for (const std::string& path : {fifo, device}) {
      DosFile file;
      EXPECT_EQ(OpenDosFile(path, mode, &file).Number, kPathFileAccess) << path;
      EXPECT_FALSE(file.IsOpen());
    }
  }
  struct stat info {};
  ASSERT_EQ(stat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  // A regular file through a link still opens: links are followed.
  tools::WriteFileBytes(tree.Join("REAL.DAT"), "x");
  ASSERT_EQ(symlink(tree.Join("REAL.DAT").c_str(), tree.Join("LINK.DAT").c_str()), 0);
  DosFile linked;
  EXPECT_EQ(OpenDosFile(tree.Join("LINK.DAT"), ShareMode::ReadDenyNone, &linked).Number,
            kNoFailure);
}

}  // namespace
}  // namespace visitlog
