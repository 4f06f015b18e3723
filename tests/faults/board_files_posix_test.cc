// Board files cut short or missing, and directories the run may not write.
// The run ends with the report that names the file, exit status 0, and the
// caller store is as a completed run left it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "faults/fault_board.h"

namespace visitlog::test_support {
namespace {

constexpr size_t kMissing = SIZE_MAX;

struct BoardFileCase {
  const char* File;      // under the board home
  size_t CutAt;          // the length it is cut to, or kMissing: removed
  const char* Expected;  // in the output; empty: no error-line report
  size_t Callers;        // in the store afterwards (two before the run)
};

TEST(BoardFilesTest, CutAndMissingBoardFiles) {
  const BoardFileCase cases[] = {
      // MAKEWILD.DAT: board name at 64, data path at 163, node byte at 794,
      // highest conference at 803 (this table's own offsets).
      {"MAKEWILD.DAT", 0, "on accessing MAKEWILD.DAT <<", 2},
      {"MAKEWILD.DAT", 60, "on accessing MAKEWILD.DAT <<", 2},
      {"MAKEWILD.DAT", 200, "on accessing MAKEWILD.DAT <<", 2},
      {"MAKEWILD.DAT", 794, "on accessing MAKEWILD.DAT <<", 2},
      {"MAKEWILD.DAT", 804, "on accessing MAKEWILD.DAT <<", 2},
      {"MAKEWILD.DAT", kMissing, "ERROR - cannot access MAKEWILD.DAT from within current directory",
       2},
      // CONFDESC.DAT: records of 600 bytes, directories at 179 and 451.
      {"CONFDESC.DAT", 0, "on accessing CONFDESC.DAT <<", 2},
      {"CONFDESC.DAT", 300, "on accessing CONFDESC.DAT <<", 2},
      {"CONFDESC.DAT", 500, "on accessing CONFDESC.DAT <<", 2},
      {"CONFDESC.DAT", kMissing, "ERROR - cannot access CONFDESC.DAT from within current directory",
       2},
      // ALLUSERS.DAT: a caller whose record lies past the end has no user
      // text, and is recorded all the same; a missing file is reported.
      {"DATA/ALLUSERS.DAT", 0, "", 3},
      {"DATA/ALLUSERS.DAT", 900, "", 3},
      {"DATA/ALLUSERS.DAT", kMissing, "on accessing ALLUSERS.DAT <<", 2},
      // DOOR.SYS (in the node directory) cut before line 45.
      {"NODES/NODE1/DOOR.SYS", 0, "Line 30000 , error 62 on accessing DOOR.SYS <<", 2},
      {"NODES/NODE1/DOOR.SYS", 120, "Line 30000 , error 62 on accessing DOOR.SYS <<", 2},
      // The activity log: an empty one holds no dropped carrier (the capture
      // does not read a count of -1), one cut to a few bytes still reads,
      // and a missing one holds no dropped carrier either.
      {"ACTIVITY.001", 0, "", 3},
      {"ACTIVITY.001", 5, "", 3},
      {"ACTIVITY.001", kMissing, "", 3},
      {"VISITLOG.NOT", kMissing, "", 3},
  };
  for (const BoardFileCase& c : cases) {
    SCOPED_TRACE(std::string(c.File) +
                 (c.CutAt == kMissing ? " missing" : " cut at " + std::to_string(c.CutAt)));
    FaultBoard fb;
    tools::WriteFileBytes(fb.Board.StorePath(), fb.StoreWith(2));
    const std::string path = fb.Board.Home + "/" + c.File;
    if (c.CutAt == kMissing) {
      ASSERT_EQ(std::remove(path.c_str()), 0);
    } else {
      std::string bytes = tools::ReadFileBytes(path);
      ASSERT_LT(c.CutAt, bytes.size());
      tools::WriteFileBytes(path, bytes.substr(0, c.CutAt));
    }
    RunResult run = fb.Run();
    EXPECT_EQ(run.ExitStatus, 0);
    if (*c.Expected != 0) {
      EXPECT_NE(run.Out.find(c.Expected), std::string::npos) << run.Out;
    } else {
      EXPECT_EQ(run.Out.find(">> Line"), std::string::npos) << run.Out;
    }
    EXPECT_EQ(fb.StoreRecords().size(), c.Callers);
  }
}

// Permission bits do not stop root, so a test process running as root (as
// CI does) runs these as an ordinary user.
TEST(BoardFilesTest, ReadOnlyDisplayDirectory) {
  FaultBoard fb;
  tools::WriteFileBytes(fb.Board.StorePath(), fb.StoreWith(2));
  ASSERT_EQ(chmod(fb.Board.DisplayDir(0).c_str(), 0555), 0);
  RunResult run = fb.RunAsOrdinaryUser();
  chmod(fb.Board.DisplayDir(0).c_str(), 0755);
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_NE(run.Out.find(ErrorLine(10130, 70, "TODAY.BBS")), std::string::npos) << run.Out;
  EXPECT_EQ(fb.StoreRecords().size(), 3u);
}

TEST(BoardFilesTest, ReadOnlyDataDirectory) {
  FaultBoard fb;
  tools::WriteFileBytes(fb.Board.StorePath(), fb.StoreWith(2));
  ASSERT_EQ(chmod(fb.Board.StorePath().c_str(), 0444), 0);
  RunResult run = fb.RunAsOrdinaryUser();
  chmod(fb.Board.StorePath().c_str(), 0644);
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_NE(run.Out.find("on accessing VISITLOG.DAT <<"), std::string::npos) << run.Out;
  EXPECT_EQ(fb.StoreRecords().size(), 2u);
}

}  // namespace
}  // namespace visitlog::test_support
