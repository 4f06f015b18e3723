// --check on boards whose files cannot be read for different reasons: each
// problem comes with the fix for that reason. Something else in a file's
// place (a FIFO, a directory) is replaced, a file cut short or missing is
// copied again, and DOOR.SYS, the store and the exclusion list, which the
// board or the program make, are moved away.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "faults/fault_board.h"

namespace visitlog::test_support {
namespace {

enum class Change { Fifo, Directory, Missing, CutShort };

struct Case {
  const char* File;  // under the board home
  Change How;
  const char* Says;  // in --check's problem line, the fix included
};

TEST(BoardCheckFixTextsTest, EachFixFitsWhatStoppedTheRead) {
  const Case cases[] = {
      {"MAKEWILD.DAT", Change::Fifo,
       "fix: put the board's own MAKEWILD.DAT in the place of the directory, FIFO or device"},
      {"MAKEWILD.DAT", Change::Missing, "fix: start visitlog in the node's work directory"},
      {"CONFDESC.DAT", Change::Fifo,
       "fix: put the board's own CONFDESC.DAT in the place of the directory, FIFO or device"},
      {"CONFDESC.DAT", Change::Directory,
       "fix: put the board's own CONFDESC.DAT in the place of the directory, FIFO or device"},
      {"CONFDESC.DAT", Change::Missing,
       "fix: copy the board's own CONFDESC.DAT into the board home"},
      {"CONFDESC.DAT", Change::CutShort, "fix: CONFDESC.DAT holds no record for conference 0"},
      {"NODES/NODE1/DOOR.SYS", Change::Fifo, "report 10070: DOOR.SYS (host path "},
      {"NODES/NODE1/DOOR.SYS", Change::Fifo,
       "not a regular file); fix: move what is there away: the board writes DOOR.SYS"},
      {"DATA/ALLUSERS.DAT", Change::Fifo,
       "not a regular file); fix: put the board's own ALLUSERS.DAT in the place"},
      {"ACTIVITY.001", Change::Fifo,
       "not a regular file); fix: put the board's own ACTIVITY.001 in the place"},
      {"DATA/VISITLOG.DAT", Change::Fifo,
       "not a regular file); fix: move what is there away; the next run starts a new store"},
      {"DISPLAY/C0/TODAY.BBS", Change::Fifo,
       "not a regular file); fix: remove the directory, FIFO or device named TODAY.BBS"},
      {"VISITLOG.NOT", Change::Fifo, "fix: put the exclusion list, a text file, in the place"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    SCOPED_TRACE(static_cast<int>(c.How));
    FaultBoard fb;
    const std::string path = fb.Board.Home + "/" + c.File;
    if (c.How == Change::CutShort) {
      tools::WriteFileBytes(path, tools::ReadFileBytes(path).substr(0, 300));
    } else {
      std::remove(path.c_str());  // (a board may have no store yet)
      if (c.How == Change::Fifo) {
        ASSERT_EQ(mkfifo(path.c_str(), 0666), 0) << path;
      }
      if (c.How == Change::Directory) tools::MakeDirectories(path);
    }
    RunSetup check = fb.Setup();
    check.Arguments.insert(check.Arguments.begin(), "--check");
    check.TimeoutSeconds = 20;
    const RunResult result = RunVisitlog(check);
    EXPECT_EQ(result.ExitStatus, 1) << result.Out;
    EXPECT_NE(result.Out.find(c.Says), std::string::npos) << result.Out;
  }
}

}  // namespace
}  // namespace visitlog::test_support
