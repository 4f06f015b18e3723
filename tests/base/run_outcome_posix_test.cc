// What a run leaves for the sysop outside the board's files: one line on
// standard error for each thing it could not do (none after a complete
// run), what became of DOOR.SYS under -k, and the opt-in run log, one
// whole line per run even when many nodes end at once.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "node_runs.h"
#include "sample_board.h"
#include "support/run_binary.h"
#include "temp_tree.h"

namespace visitlog {
namespace {

// The sample call ends at 14:31: at 14:32 it is recorded, at 14:40 it is stale.
constexpr char kInTime[] = "@2026-12-22 14:32:00 x50";
constexpr char kLate[] = "@2026-12-22 14:40:00 x50";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

class RunOutcomeTest : public ::testing::Test {
 protected:
  void SetUp() override { Build(tools::SampleBoardSetup{}); }

  void Build(const tools::SampleBoardSetup& setup) {
    tools::RemoveTree(tree_.Path());
    tools::MakeDirectories(tree_.Path());
    board_ = tools::BuildSampleBoard(tree_.Path(), setup);
    tools::WriteDoorSys(board_, 1, tools::SampleCaller{});
  }

  test_support::RunResult Run(const std::vector<std::string>& arguments, const char* fakeTime,
                              bool log = false, long long fileSizeLimit = -1) const {
    test_support::RunSetup setup;
    setup.FileSizeLimit = fileSizeLimit;
    setup.Arguments = arguments;
    setup.Directory = board_.NodeDir(1);
    setup.Environment["WCNODEID"] = "1";
    setup.Environment["TZ"] = "UTC";
    setup.Environment["VISITLOG_LOG"] =
        log ? std::optional<std::string>(LogPath()) : std::optional<std::string>();
    setup.FakeTime = fakeTime;
    return test_support::RunVisitlog(setup);
  }

  std::string LogPath() const { return tree_.Path() + "/visitlog.log"; }
  std::string DoorSys() const { return board_.NodeDir(1) + "/DOOR.SYS"; }

  tools::TempTree tree_;
  tools::SampleBoard board_;
};

TEST_F(RunOutcomeTest, ACompleteRunAddsNothing) {
  test_support::RunResult result = Run({"TODAY", "-k"}, kInTime);
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_EQ(result.Err, "");
  EXPECT_FALSE(tools::FileExists(DoorSys())) << "recorded, so -k deletes it";
  EXPECT_FALSE(tools::FileExists(LogPath())) << "no log unless it is asked for";
}

TEST_F(RunOutcomeTest, EachIncompleteRunSaysWhyInOneLine) {
  const std::string home = board_.Home;
  struct Case {
    std::string Name;
    const char* FakeTime;
    char Drive;
    std::string Expected;  // the whole line on standard error
  };
  const std::vector<Case> cases = {
      {"stale DOOR.SYS", kLate, 0,
       "visitlog: caller John Doe not recorded: DOOR.SYS gives the log-off time 14:31, more than "
       "2 minutes before the host's time 14:40 in TZ=UTC (UTC, UTC+0000); run the door right "
       "after the call, and give it the board's time zone in TZ"},
      // A log-off later in the day than the host's time is no call that
      // ended "more than 2 minutes before" it.
      {"log-off after the host's time", kInTime, 0,
       "visitlog: caller John Doe not recorded: DOOR.SYS gives the log-off time 15:00, later than "
       "the host's time 14:32 in TZ=UTC (UTC, UTC+0000) (a board's clock may be at most 2 minutes "
       "ahead); run the door right after the call, and give it the board's time zone in TZ"},
      {"no DOOR.SYS", kInTime, 0,
       "visitlog: no caller recorded: no DOOR.SYS in the current directory (host path " + home +
           "/NODES/NODE1/DOOR.SYS: No such file or directory)"},
      // The caller was recorded before the report: the sysop is told, so
      // that a run again is known to add nothing.
      {"report", kInTime, 0,
       "visitlog: >> Line 10130 , error 76 on accessing TODAY.BBS << (host path " + home +
           "/DISPLAY/C0: no such directory)\nvisitlog: caller John Doe was recorded before the "
           "report; a run again does not record the call twice"},
      // A failure of a file already open names that file, in the failure's own words.
      {"short DOOR.SYS", kInTime, 0,
       "visitlog: >> Line 30000 , error 62 on accessing DOOR.SYS << (host path " + home +
           "/NODES/NODE1/DOOR.SYS: the file ends before what is read)"},
      {"no MAKEWILD.DAT", kInTime, 0,
       "visitlog: ERROR - cannot access MAKEWILD.DAT from within current directory (host path " +
           home + "/MAKEWILD.DAT: No such file or directory)"},
      // The caller is read before the store is opened: the user file is the
      // first file of the data directory the run reaches.
      {"unmapped drive", kInTime, 'C',
       "visitlog: >> Line 60000 , error 76 on accessing ALLUSERS.DAT << (host path "
       "C:\\WC\\DATA\\ALLUSERS.DAT: drive C: is not mapped; set VISITLOG_DRIVE_C to the host "
       "directory for it)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    tools::SampleBoardSetup setup;
    setup.DriveLetter = c.Drive;
    Build(setup);
    if (c.Name == "no DOOR.SYS") tools::RemoveTree(DoorSys());
    if (c.Name == "log-off after the host's time") {
      tools::SampleCaller caller;
      caller.Logoff = "15:00";
      tools::WriteDoorSys(board_, 1, caller);
    }
    if (c.Name == "report") tools::RemoveTree(board_.DisplayDir(0));
    if (c.Name == "short DOOR.SYS") {
      tools::WriteFileBytes(DoorSys(), tools::ReadFileBytes(DoorSys()).substr(0, 120));
    }
    if (c.Name == "no MAKEWILD.DAT") tools::RemoveTree(home + "/MAKEWILD.DAT");
    test_support::RunResult result = Run({"TODAY"}, c.FakeTime);
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Err, c.Expected + "\n");
  }
}

// -k deletes DOOR.SYS after every completed run, whether or not its caller
// was recorded: a drop file left behind would be recorded by a later run at
// the same time of day. The line on standard error says it is gone.
TEST_F(RunOutcomeTest, KillOptionDeletesDoorSysWhoseCallerWasNotRecorded) {
  struct Case {
    std::string Name;
    std::string NameLine;  // DOOR.SYS line 10
    const char* FakeTime;
    std::string Said;  // the end of the line on standard error
  };
  const std::vector<Case> cases = {
      {"stale", "JOHN DOE", kLate, "give it the board's time zone in TZ; -k deleted DOOR.SYS"},
      {"no caller", "", kInTime, "(its user name line is empty); -k deleted DOOR.SYS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Build(tools::SampleBoardSetup{});
    tools::SampleCaller caller;
    caller.Name = c.NameLine;
    tools::WriteDoorSys(board_, 1, caller);
    test_support::RunResult result = Run({"TODAY", "-k"}, c.FakeTime);
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_FALSE(tools::FileExists(DoorSys()));
    ASSERT_GE(result.Err.size(), c.Said.size() + 1) << result.Err;
    EXPECT_EQ(result.Err.substr(result.Err.size() - c.Said.size() - 1), c.Said + "\n");
    // The display file is still rewritten, from a store without the caller.
    EXPECT_TRUE(tools::FileExists(board_.DisplayDir(0) + "/TODAY.BBS"));
    int32_t dayKey = 0;
    int32_t count = -1;
    tools::ParseStoreRecords(tools::ReadFileBytes(board_.StorePath()), &dayKey, &count);
    EXPECT_EQ(count, 0);
    // Without -k the same run keeps it and says nothing of it.
    tools::WriteDoorSys(board_, 1, caller);
    result = Run({"TODAY"}, c.FakeTime);
    EXPECT_TRUE(tools::FileExists(DoorSys()));
    EXPECT_EQ(result.Err.find("deleted"), std::string::npos) << result.Err;
  }
}

TEST_F(RunOutcomeTest, TheRunLogHasOneLinePerRun) {
  Run({"TODAY"}, kInTime, true);
  Run({"TODAY"}, kLate, true);
  tools::RemoveTree(board_.DisplayDir(0));
  // The caller's next call (the same call again would be found stored).
  tools::SampleCaller next;
  next.CallCount = 13;
  tools::WriteDoorSys(board_, 1, next);
  Run({"TODAY"}, kInTime, true);
  std::vector<std::string> lines = Lines(tools::ReadFileBytes(LogPath()));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 35), "2026-12-22 14:32:00 node 1 | record");
  EXPECT_NE(lines[0].find("| recorded John Doe | 1 listed | "), std::string::npos) << lines[0];
  EXPECT_EQ(lines[0].substr(lines[0].size() - 2), " s");
  EXPECT_NE(lines[1].find("| not recorded: John Doe stale, log-off 14:31, host 14:40 | 1 listed"),
            std::string::npos)
      << lines[1];
  EXPECT_NE(lines[2].find("| recorded John Doe; report >> Line 10130 , error 76 on accessing "
                          "TODAY.BBS << (host path "),
            std::string::npos)
      << lines[2];
  EXPECT_NE(lines[2].find("| no listing |"), std::string::npos) << lines[2];
}

// A full disk (the file-size limit) while the run adds its line: the log
// keeps its length whatever part of the line the disk took, the run says
// so, and the next run's line stands whole below the earlier ones.
TEST_F(RunOutcomeTest, ALineTheDiskCannotTakeWholeIsNotAddedInPart) {
  // Earlier runs' lines, more bytes than any board file the run writes, so
  // that the limit stops the log's line alone.
  std::string earlier;
  for (int i = 0; i < 1000; ++i) {
    earlier += "2026-12-21 10:00:00 node 1 | recorded Someone Else | 1 listed | 0.010 s\n";
  }
  tools::WriteFileBytes(LogPath(), earlier);
  for (long long room : {0LL, 1LL, 6LL, 40LL}) {
    SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
    const test_support::RunResult run =
        Run({"TODAY"}, kInTime, true, static_cast<long long>(earlier.size()) + room);
    EXPECT_EQ(run.ExitStatus, 0) << "signal " << run.Signal;
    EXPECT_EQ(run.Out.find(">> Line"), std::string::npos) << run.Out;
    EXPECT_NE(run.Err.find("cannot add to the run log"), std::string::npos) << run.Err;
    const std::string log = tools::ReadFileBytes(LogPath());
    EXPECT_EQ(log.size(), earlier.size());
    EXPECT_TRUE(log == earlier) << log.substr(earlier.size() - 10);
  }
  Run({"TODAY"}, kInTime, true);
  const std::vector<std::string> lines = Lines(tools::ReadFileBytes(LogPath()));
  ASSERT_EQ(lines.size(), 1001u);
  EXPECT_EQ(lines[999], "2026-12-21 10:00:00 node 1 | recorded Someone Else | 1 listed | 0.010 s");
  // The first of the runs stored the call (its line was the one the disk
  // could not take); this one finds it stored.
  EXPECT_EQ(lines[1000].substr(0, 70),
            "2026-12-22 14:32:00 node 1 | not recorded: John Doe already recorded |");
}

// A run that ends at its command line: the log says which error by its own
// words, and the node as WCNODEID gives it (else as the board's
// configuration does, once it is read; 0 before that).
TEST_F(RunOutcomeTest, TheRunLogNamesACommandLineErrorAndTheNode) {
  struct Case {
    std::vector<std::string> Arguments;
    std::optional<std::string> Node;  // WCNODEID
    std::string Expected;             // the log line up to its listing
  };
  const std::vector<Case> cases = {
      {{"TODAY", "/B", "/D"},
       "7",
       "node 7 | command-line error: Switch /B and /D cannot appear both |"},
      {{"TO.DAY"},
       "12",
       "node 12 | command-line error: Display File name is NOT a valid DOS name |"},
      {{"TO.DAY"},
       std::nullopt,
       "node 0 | command-line error: Display File name is NOT a valid DOS name |"},
      // Refused once MAKEWILD.DAT is read: its node byte (1) without WCNODEID.
      {{"TODAY", "-c:9"}, "7", "node 7 | command-line error: Conference number too high |"},
      {{"TODAY", "-c:9"},
       std::nullopt,
       "node 1 | command-line error: Conference number too high |"},
      {{"/?"}, "7", "node 7 | help shown |"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expected);
    tools::RemoveTree(LogPath());
    test_support::RunSetup setup;
    setup.Arguments = c.Arguments;
    setup.Directory = board_.NodeDir(1);
    setup.Environment["WCNODEID"] = c.Node;
    setup.Environment["TZ"] = "UTC";
    setup.Environment["VISITLOG_LOG"] = LogPath();
    setup.FakeTime = kInTime;
    const test_support::RunResult result = test_support::RunVisitlog(setup);
    EXPECT_EQ(result.ExitStatus, 0);
    const std::vector<std::string> lines = Lines(tools::ReadFileBytes(LogPath()));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(20, c.Expected.size() + 12), c.Expected + " no listing ") << lines[0];
  }
}

TEST_F(RunOutcomeTest, ThirtyTwoNodesEndingAtOnceWriteThirtyTwoWholeLines) {
  if (test_support::FaketimeLibrary().empty()) GTEST_SKIP() << "needs faketime";
  constexpr int kNodes = 32;
  tools::SampleBoardSetup setup;
  setup.Nodes = kNodes;
  Build(setup);
  std::vector<tools::NodeRun> runs;
  for (int node = 1; node <= kNodes; ++node) {
    tools::SampleCaller caller;
    caller.Node = node;
    caller.Name = "CALLER NUMBER " + std::to_string(node);
    tools::WriteDoorSys(board_, node, caller);
    tools::NodeRun run;
    run.Argv = {VISITLOG_BINARY, "TODAY", "-q"};
    run.Directory = board_.NodeDir(node);
    run.Environment = test_support::FaketimeEnvironment("@2026-12-22 14:32:00");
    run.Environment["WCNODEID"] = std::to_string(node);
    run.Environment["VISITLOG_LOG"] = LogPath();
    runs.push_back(run);
  }
  tools::NodeRunGroup group;
  group.Start(runs);
  group.Release();
  group.Wait();
  std::vector<std::string> lines = Lines(tools::ReadFileBytes(LogPath()));
  ASSERT_EQ(lines.size(), static_cast<size_t>(kNodes));
  std::set<int> nodes;
  for (const std::string& line : lines) {
    // Each line whole: its stamp, its node, its own caller, its end.
    ASSERT_EQ(line.substr(0, 25), "2026-12-22 14:32:00 node ") << line;
    int node = std::stoi(line.substr(25));
    nodes.insert(node);
    EXPECT_NE(line.find("| recorded Caller Number " + std::to_string(node) + " | "),
              std::string::npos)
        << line;
    EXPECT_EQ(line.substr(line.size() - 2), " s") << line;
  }
  EXPECT_EQ(nodes.size(), static_cast<size_t>(kNodes));
}

}  // namespace
}  // namespace visitlog
