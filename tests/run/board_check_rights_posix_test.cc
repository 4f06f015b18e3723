// --check as the board's account finds what that account may not do, as
// the run would meet it: a data directory it cannot enter or add the store
// to, a store it cannot open for update, a user file or activity log it
// cannot read, a display file it cannot write. Each case is checked, then
// run: the check names the report the run then shows, and touches nothing.
// Permission bits do not stop root, so a test process running as root (as
// CI does) gives the board to the user "nobody" and takes the one file or
// directory back for root, as a sysop who copied it as root would leave it;
// any other test process keeps it and gives itself only the rights the mode
// gives others.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "faults/fault_board.h"

namespace visitlog::test_support {
namespace {

// Every file below `root` with its bytes, and every directory.
std::map<std::string, std::string> TreeOf(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string path = entry.path().string();
    files[path] = entry.is_directory() ? "/" : tools::ReadFileBytes(path);
  }
  return files;
}

// `path` as root would leave it for another account: root's, with `mode`.
void TakeForRoot(const std::string& path, mode_t mode) {
  if (geteuid() == 0) {
    EXPECT_EQ(chown(path.c_str(), 0, 0), 0) << path;
    EXPECT_EQ(chmod(path.c_str(), mode), 0) << path;
  } else {
    // The owner's rights become those the mode gives others.
    EXPECT_EQ(chmod(path.c_str(), ((mode & 07) << 6) | (mode & 077)), 0) << path;
  }
}

struct Case {
  std::string Name;
  std::string Path;  // below the board home
  mode_t Mode;
  bool Store;           // today's store with two callers
  std::string Problem;  // in the check's PROBLEM line
  std::string Report;   // the run's error-line report
};

TEST(BoardCheckRightsTest, TheBoardsAccountFindsWhatItMayNotDo) {
  const std::vector<Case> cases = {
      {"data directory it cannot enter", "DATA", 0700, true,
       "a run that records a caller now ends with the error-line report 60000 and loses the "
       "caller: ALLUSERS.DAT",
       ">> Line 60000 , error 70 on accessing ALLUSERS.DAT <<"},
      {"store it may only read", "DATA/VISITLOG.DAT", 0644, true,
       "every run now ends with the error-line report 10020 and records nobody: VISITLOG.DAT",
       ">> Line 10020 , error 70 on accessing VISITLOG.DAT <<"},
      {"data directory it cannot add the store to", "DATA", 0755, false,
       "every run now ends with the error-line report 10050 and records nobody: this account "
       "may not make VISITLOG.DAT",
       ">> Line 10050 , error 70 on accessing VISITLOG.DAT <<"},
      {"user file it cannot read", "DATA/ALLUSERS.DAT", 0600, true,
       "a run that records a caller now ends with the error-line report 60000",
       ">> Line 60000 , error 70 on accessing ALLUSERS.DAT <<"},
      {"activity log it cannot read", "ACTIVITY.001", 0600, true,
       "a run that records a caller now ends with the error-line report 10082",
       ">> Line 10082 , error 70 on accessing ACTIVITY.001 <<"},
      {"display directory it cannot add to", "DISPLAY/C0", 0755, true,
       "every run now ends with the error-line report 10130 after recording its caller",
       ">> Line 10130 , error 70 on accessing TODAY.BBS <<"},
      {"display file it cannot write", "DISPLAY/C0/TODAY.BBS", 0644, true,
       "every run now ends with the error-line report 10130 after recording its caller",
       ">> Line 10130 , error 70 on accessing TODAY.BBS <<"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FaultBoard fb;
    if (c.Store) tools::WriteFileBytes(fb.Board.StorePath(), fb.StoreWith(2));
    if (c.Path == "DISPLAY/C0/TODAY.BBS") tools::WriteFileBytes(fb.DisplayPath(), "old list\r\n");
    const std::string denied = fb.Board.Home + "/" + c.Path;
    RunSetup check = fb.Setup(kFaultTimeAtRealPace);
    check.Arguments = {"--check", "TODAY"};
    std::map<std::string, std::string> before;
    const RunResult checked = fb.RunAsOrdinaryUser(check, [&] {
      TakeForRoot(denied, c.Mode);
      before = TreeOf(fb.Tree.Path());
    });
    EXPECT_EQ(TreeOf(fb.Tree.Path()), before) << "the check touched the tree";
    EXPECT_EQ(checked.ExitStatus, 1) << checked.Out;
    EXPECT_NE(checked.Out.find("PROBLEM: " + c.Problem), std::string::npos) << checked.Out;

    const RunResult run = fb.RunAsOrdinaryUser(fb.Setup(), [&] { TakeForRoot(denied, c.Mode); });
    EXPECT_NE(run.Out.find(c.Report), std::string::npos) << run.Out;
    chmod(denied.c_str(), 0755);
  }
}

// The same account on a board it may use whole: nothing to fix, and the
// run then records its caller.
TEST(BoardCheckRightsTest, ABoardTheAccountMayUseHasNoProblem) {
  FaultBoard fb;
  tools::WriteFileBytes(fb.Board.StorePath(), fb.StoreWith(2));
  RunSetup check = fb.Setup(kFaultTimeAtRealPace);
  check.Arguments = {"--check", "TODAY"};
  const RunResult checked = fb.RunAsOrdinaryUser(check);
  EXPECT_EQ(checked.ExitStatus, 0) << checked.Out;
  EXPECT_NE(checked.Out.find("No problem found."), std::string::npos) << checked.Out;
  EXPECT_NE(checked.Out.find("a run now would record the caller"), std::string::npos);
  const RunResult run = fb.RunAsOrdinaryUser();
  EXPECT_EQ(run.Out.find(">> Line"), std::string::npos) << run.Out;
  EXPECT_EQ(fb.StoreRecords().size(), 3u);
}

}  // namespace
}  // namespace visitlog::test_support
