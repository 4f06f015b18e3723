// --check sees what the next run will meet, and the run then agrees: a
// host whose clock is in another zone than the board's, DOOR.SYS of another
// node, a display directory text without its separator, a run log whose
// directory is not there, -k that cannot delete DOOR.SYS, and a drive
// letter without its mapping, whose one fix is the mapping.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "faults/fault_board.h"

namespace visitlog::test_support {
namespace {

std::vector<std::string> LinesStarting(const std::string& text, const std::string& start) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    if (line.rfind(start, 0) == 0) lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

struct PredictCase {
  std::string Name;
  std::function<void(FaultBoard&)> Prepare;     // the board as the case has it
  std::vector<std::string> Arguments;           // the door's line
  std::map<std::string, std::string> Settings;  // the environment of check and run alike
  bool AsOrdinaryUser;
  std::function<void(FaultBoard&)> Deny;  // once the tree is the ordinary user's
  std::string CheckSays;                  // a whole PROBLEM or NOTE line starts so
  int CheckStatus;
  // What the run then shows: on standard error, in the run log, in the tree.
  std::function<void(const FaultBoard&, const RunResult&, const std::string& log)> RunShows;
};

// The run log's file for a case that keeps one.
std::string LogOf(const FaultBoard& fb) {
  return fb.Tree.Join("visitlog.log");
}

TEST(BoardCheckPredictsTest, TheCheckSeesWhatTheRunMeets) {
  const std::vector<PredictCase> cases = {
      {"log-off ahead of the host's clock",
       [](FaultBoard& fb) {
         tools::SampleCaller caller;
         caller.Logon = "15:10";
         caller.Logoff = "15:32";  // the board's clock, an hour ahead of the host's 14:32
         tools::WriteDoorSys(fb.Board, 1, caller);
         tools::WriteFileBytes(fb.Board.StorePath(), fb.StoreWith(2));
       },
       {"TODAY"},
       {{"TZ", "UTC"}},
       false,
       {},
       "PROBLEM: every run now loses its caller: DOOR.SYS gives the log-off time 15:32, later than "
       "the host's time 14:32 in TZ=UTC",
       1,
       [](const FaultBoard& fb, const RunResult& run, const std::string&) {
         EXPECT_NE(run.Err.find("caller John Doe not recorded"), std::string::npos) << run.Err;
         EXPECT_EQ(fb.StoreRecords().size(), 2u) << "the caller was recorded after all";
       }},
      {"DOOR.SYS of another node",
       [](FaultBoard& fb) {
         tools::SampleCaller caller;
         caller.Node = 2;
         tools::WriteDoorSys(fb.Board, 1, caller);
       },
       {"TODAY"},
       {{"WCNODEID", "1"}},
       false,
       {},
       "PROBLEM: DOOR.SYS names node 2 (its line 4), and a run here is node 1 (from WCNODEID=1): "
       "it would look for the caller's dropped carrier in ACTIVITY.001",
       1,
       [](const FaultBoard& fb, const RunResult&, const std::string&) {
         const std::vector<tools::SampleRecord> records = fb.StoreRecords();
         ASSERT_EQ(records.size(), 1u);
         EXPECT_EQ(records[0].Node, 2) << "listed under DOOR.SYS's node";
       }},
      {"display directory text without its separator",
       [](FaultBoard& fb) {
         tools::WriteFileBytes(
             fb.Board.Home + "/CONFDESC.DAT",
             tools::ConfdescBytes(3,
                                  {".\\..\\..\\BULLETIN\\C0\\", ".\\..\\..\\BULLETIN\\C1\\",
                                   ".\\..\\..\\BULLETIN\\C2\\"},
                                  {".\\..\\..\\DISPLAY\\C0", ".\\..\\..\\DISPLAY\\C1\\",
                                   ".\\..\\..\\DISPLAY\\C2\\"}));
       },
       {"TODAY"},
       {},
       false,
       {},
       "NOTE: the display directory \".\\..\\..\\DISPLAY\\C0\" ends without a \\, and a run puts "
       "the display file's name right after it: it writes .\\..\\..\\DISPLAY\\C0TODAY.BBS (",
       0,
       [](const FaultBoard& fb, const RunResult&, const std::string&) {
         EXPECT_TRUE(tools::FileExists(fb.Board.Home + "/DISPLAY/C0TODAY.BBS"));
         EXPECT_FALSE(tools::FileExists(fb.DisplayPath()));
       }},
      {"run log in a directory that is not there",
       [](FaultBoard&) {},
       {"TODAY"},
       {},
       false,
       {},
       "PROBLEM: every run now ends without its line in the run log ",
       1,
       [](const FaultBoard&, const RunResult& run, const std::string&) {
         EXPECT_NE(run.Err.find("(VISITLOG_LOG): the directory it would be in is not there\n"),
                   std::string::npos)
             << run.Err;
       }},
      {"-k that cannot delete DOOR.SYS",
       [](FaultBoard&) {},
       {"TODAY", "-k"},
       {},
       true,
       [](FaultBoard& fb) {
         // The node's directory is root's, as a sysop who made it as root
         // leaves it: the board's account may read DOOR.SYS, not remove it.
         const std::string node = fb.Board.NodeDir(1);
         if (geteuid() == 0) {
           EXPECT_EQ(chown(node.c_str(), 0, 0), 0);
           EXPECT_EQ(chmod(node.c_str(), 0755), 0);
         } else {
           EXPECT_EQ(chmod(node.c_str(), 0555), 0);
         }
       },
       "PROBLEM: -k cannot delete DOOR.SYS (host path ",
       1,
       [](const FaultBoard& fb, const RunResult& run, const std::string& log) {
         EXPECT_TRUE(tools::FileExists(fb.Board.NodeDir(1) + "/DOOR.SYS"));
         EXPECT_NE(run.Err.find("visitlog: -k could not delete DOOR.SYS (host path "),
                   std::string::npos)
             << run.Err;
         EXPECT_NE(run.Err.find(": DOOR.SYS stayed, and a later run reads its call again"),
                   std::string::npos)
             << run.Err;
         EXPECT_NE(log.find("-k could not delete DOOR.SYS, which stayed"), std::string::npos)
             << log;
         EXPECT_EQ(fb.StoreRecords().size(), 1u) << "the caller is recorded all the same";
       }},
  };
  for (const PredictCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FaultBoard fb;
    c.Prepare(fb);
    const std::string log = c.Name == "run log in a directory that is not there"
                                ? fb.Tree.Join("none/visitlog.log")
                                : LogOf(fb);
    auto setup = [&](const std::string& fakeTime, std::vector<std::string> arguments) {
      RunSetup s = fb.Setup(fakeTime);
      s.Arguments = std::move(arguments);
      s.Environment["VISITLOG_LOG"] = log;
      s.Environment["TZ"] = "UTC";
      for (const auto& [name, value] : c.Settings) s.Environment[name] = value;
      return s;
    };
    std::vector<std::string> checkLine = {"--check"};
    checkLine.insert(checkLine.end(), c.Arguments.begin(), c.Arguments.end());
    const RunSetup check = setup(kFaultTimeAtRealPace, checkLine);
    std::vector<std::string> runLine = c.Arguments;
    runLine.push_back("-q");
    const RunSetup run = setup(kFaultTime, runLine);
    auto deny = [&] {
      if (c.Deny) c.Deny(fb);
    };
    const RunResult checked =
        c.AsOrdinaryUser ? fb.RunAsOrdinaryUser(check, deny) : RunVisitlog(check);
    EXPECT_EQ(checked.ExitStatus, c.CheckStatus) << checked.Out;
    const std::string kind = c.CheckSays.substr(0, c.CheckSays.find(' '));
    bool found = false;
    for (const std::string& line : LinesStarting(checked.Out, kind)) {
      found = found || line.rfind(c.CheckSays, 0) == 0;
    }
    EXPECT_TRUE(found) << c.CheckSays << "\n" << checked.Out;
    if (c.CheckStatus == 0) {
      EXPECT_NE(checked.Out.find("No problem found."), std::string::npos) << checked.Out;
    }
    const RunResult ran = c.AsOrdinaryUser ? fb.RunAsOrdinaryUser(run, deny) : RunVisitlog(run);
    EXPECT_EQ(ran.ExitStatus, 0);
    c.RunShows(fb, ran, tools::FileExists(log) ? tools::ReadFileBytes(log) : std::string());
    chmod(fb.Board.NodeDir(1).c_str(), 0755);
  }
}

// Every problem an unmapped drive causes has the one fix: the mapping.
TEST(BoardCheckPredictsTest, AnUnmappedDriveHasOneFix) {
  tools::TempTree tree;
  tools::SampleBoardSetup setup;
  setup.DriveLetter = 'C';
  const tools::SampleBoard board = tools::BuildSampleBoard(tree.Path(), setup);
  tools::WriteDoorSys(board, 1, tools::SampleCaller{});
  RunSetup check;
  check.Arguments = {"--check", "TODAY"};
  check.Directory = board.NodeDir(1);
  check.Environment["WCNODEID"] = std::nullopt;
  check.Environment["VISITLOG_DRIVE_C"] = std::nullopt;
  check.FakeTime = kFaultTimeAtRealPace;
  const RunResult checked = RunVisitlog(check);
  EXPECT_EQ(checked.ExitStatus, 1);
  const std::vector<std::string> problems = LinesStarting(checked.Out, "PROBLEM: ");
  EXPECT_GE(problems.size(), 2u) << checked.Out;
  for (const std::string& problem : problems) {
    EXPECT_NE(problem.find("; fix: set VISITLOG_DRIVE_C to the host directory of drive C:"),
              std::string::npos)
        << problem;
    EXPECT_EQ(problem.find("by this account"), std::string::npos) << problem;
  }
}

}  // namespace
}  // namespace visitlog::test_support
