// The host's own requests through the real program: --help, --version and
// --check print and end at once, leave the board tree exactly as it was,
// and --check names each problem of a board with its fix.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "sample_board.h"
#include "support/run_binary.h"
#include "temp_tree.h"

namespace visitlog {
namespace {

// The call of the sample DOOR.SYS ends at 14:31; the host's clock here is
// one minute later unless a case says otherwise.
constexpr char kCallClock[] = "@2026-12-22 14:32:00";

// Every file below `root` with its bytes, and every directory (as "/").
void Snapshot(const std::string& root, const std::string& relative,
              std::map<std::string, std::string>* files) {
  // `relative` is empty for the root and otherwise starts with a slash, so joining the two gives
  // the host path while the map's keys stay relative to the root.
  DIR* dir = opendir((root + relative).c_str());
  ASSERT_NE(dir, nullptr) << root + relative;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    // Without this skip the recursion would enter the same directory again and climb out of the
    // tree through "..".
    if (name == "." || name == "..") continue;
    const std::string path = relative + "/" + name;
    struct stat info {};
    ASSERT_EQ(stat((root + path).c_str(), &info), 0);
    // A directory gets an entry of its own before its contents are read, so an empty directory
    // that a run makes or removes shows in the comparison too. The slash at the end of its key
    // tells it from a file of the same name.
    if (S_ISDIR(info.st_mode)) {
      (*files)[path + "/"] = "";
      Snapshot(root, path, files);
    } else {
      (*files)[path] = tools::ReadFileBytes(root + path);
    }
  }
  closedir(dir);
}

// Snapshot fills a map through a pointer because gtest's ASSERT macros need a function returning
// void; this wrapper gives the map as a value, so that two trees compare with ==.
std::map<std::string, std::string> TreeOf(const std::string& root) {
  std::map<std::string, std::string> files;
  Snapshot(root, "", &files);
  return files;
}

// Fixture that holds one temporary tree and the sample board in it. A test calls Build before Run,
// because Run takes the node directory from `board_`. gtest makes a new fixture for each test, but
// a test that loops over cases keeps the same tree and has to empty it itself.
class HostRequestTest : public ::testing::Test {
 protected:
  // The sample board with DOOR.SYS's call to record and one earlier call
  // of another caller in today's store.
  void Build(const tools::SampleBoardSetup& setup) {
    // `board_` is set first, as the drop file and the store path below come from it. A test that
    // wants another DOOR.SYS or store writes it after Build, over the one made here.
    board_ = tools::BuildSampleBoard(tree_.Path(), setup);
    tools::WriteDoorSys(board_, 1, tools::SampleCaller{});
    tools::SampleRecord earlier;
    earlier.UserName = "Earlier Caller";
    // The store's day is that of kCallClock: 22 December 2026 gives the day key 261222, so --check
    // calls the store today's and counts one call.
    tools::WriteFileBytes(board_.StorePath(),
                          tools::StoreBytes(tools::DayKeyOf(2026, 12, 22), {earlier}));
  }

  // Runs the program in node 1's directory on the real clock's speed (a
  // 10-second pause would show), with the tree compared before and after.
  test_support::RunResult Run(const std::vector<std::string>& arguments,
                              const std::string& fakeTime = kCallClock,
                              const std::map<std::string, std::string>& env = {}) {
    // Taken on each call, so a test may change the board between two runs without upsetting the
    // comparison.
    const auto before = TreeOf(tree_.Path());
    test_support::RunSetup setup;
    setup.Arguments = arguments;
    setup.Directory = board_.NodeDir(1);
    setup.Environment["WCNODEID"] = std::nullopt;
    // The log's path lies inside the compared tree, so a host request that wrote a log would fail
    // the comparison below.
    setup.Environment["VISITLOG_LOG"] = tree_.Path() + "/visitlog.log";
    // Applied after the settings above, so a case's own value wins, as WCNODEID=1 does over the
    // empty one.
    for (const auto& [name, value] : env) setup.Environment[name] = value;
    setup.FakeTime = fakeTime;
    // Longer than the ten-second pause, so a run that wrongly pauses still gets to its end and
    // fails on the five-second limit below, which says more than a timeout.
    setup.TimeoutSeconds = 20;
    test_support::RunResult result = test_support::RunVisitlog(setup);
    // EXPECT and not ASSERT: this function returns a value, and the caller still gets the output
    // to check after a failure here.
    EXPECT_EQ(TreeOf(tree_.Path()), before) << "the tree changed";
    EXPECT_LT(result.Seconds, 5) << "no pause";
    return result;
  }

  tools::TempTree tree_;
  tools::SampleBoard board_;
};

TEST_F(HostRequestTest, HelpAndVersionPrintAndTouchNothing) {
  Build(tools::SampleBoardSetup{});
  test_support::RunResult help = Run({"--help"});
  EXPECT_EQ(help.ExitStatus, 0);
  EXPECT_NE(help.Out.find("VISITLOG display [/b|/d] [-c:nnnn] [-k] [-l] [-p] [-q] [-r] [-s]"),
            std::string::npos)
      << help.Out;
  for (const char* text : {"--check", "--version", "WCNODEID", "VISITLOG_DRIVE_", "VISITLOG_LOG",
                           "VISITLOG_ARCHIVE", "TZ="}) {
    EXPECT_NE(help.Out.find(text), std::string::npos) << text;
  }
  test_support::RunResult version = Run({"--version"});
  EXPECT_EQ(version.ExitStatus, 0);
  EXPECT_EQ(version.Out, "VISITLOG version 3.36\n");
  EXPECT_EQ(version.Err, "");
}

TEST_F(HostRequestTest, OnlyTheWholeLineIsAHostRequest) {
  // Anything else is the board's line, as it always was: these are two
  // names, a command-line error (its pause cut short by the fast clock).
  Build(tools::SampleBoardSetup{});
  // The lines try a request word after or before another argument, in other letter case, and with
  // more letters at its end. A dash starts a new argument, so --HELP falls into "-" and "-HELP",
  // which are the two names.
  const std::vector<std::vector<std::string>> lines = {
      {"TODAY", "--help"}, {"--HELP"}, {"--version", "TODAY"}, {"--checking"}, {"--Check"}};
  for (const std::vector<std::string>& arguments : lines) {
    SCOPED_TRACE(arguments[0] + (arguments.size() > 1 ? " " + arguments[1] : ""));
    // Set up without Run, so neither the tree comparison nor the five-second limit applies. At x50
    // the ten-second pause takes about 10 / 50 = 0.2 seconds.
    test_support::RunSetup setup;
    setup.Arguments = arguments;
    setup.Directory = board_.NodeDir(1);
    setup.FakeTime = std::string(kCallClock) + " x50";
    test_support::RunResult result = test_support::RunVisitlog(setup);
    EXPECT_NE(result.Out.find(">> Too many Display Files on command line <<"), std::string::npos)
        << result.Out;
  }
}

TEST_F(HostRequestTest, CheckOnAGoodBoardTellsWhatARunWouldUse) {
  Build(tools::SampleBoardSetup{});
  // WCNODEID is given here because the report also names where the node number came from.
  test_support::RunResult result = Run({"--check", "TODAY", "-p"}, kCallClock, {{"WCNODEID", "1"}});
  EXPECT_EQ(result.ExitStatus, 0) << result.Out;
  const std::string home = board_.Home + "/";
  // Each text is searched for on its own, so their order in the report is not tested, but the
  // padding of the columns is. The display directory is relative to the node's directory: from
  // NODES/NODE1, two steps up lead to the board home and then down to DISPLAY/C0.
  for (const std::string& text : std::vector<std::string>{
           "board home            " + home,
           "MAKEWILD.DAT          " + home + "MAKEWILD.DAT: readable",
           "  board name          \"The Sample Board\"",
           "  sysop               \"SAM SYSOP\"",
           "  highest conference  2",
           "CONFDESC.DAT          " + home + "CONFDESC.DAT: readable",
           "display directory     \".\\..\\..\\DISPLAY\\C0\\\" -> " + home + "DISPLAY/C0/",
           "display file          " + home + "DISPLAY/C0/TODAY.BBS",
           "node                  1 (from WCNODEID=1)",
           "caller John Doe, log-off 14:31; host time 14:32",
           "a run now would record the caller",
           "VISITLOG.DAT          " + home + "DATA/VISITLOG.DAT: today (261222), 1 call",
           "VISITLOG.NOT          " + home + "VISITLOG.NOT: 1 entry",
           "U:TROUBLE MAKER",
           "No problem found.",
       }) {
    EXPECT_NE(result.Out.find(text), std::string::npos) << text << "\n" << result.Out;
  }
  // The search heeds letter case, so the "No problem found." expected above does not match it.
  EXPECT_EQ(result.Out.find("PROBLEM"), std::string::npos) << result.Out;
}

TEST_F(HostRequestTest, CheckShowsWhereEachDriveLetterMaps) {
  tools::SampleBoardSetup setup;
  setup.DriveLetter = 'C';
  Build(setup);
  test_support::RunResult result =
      Run({"--check", "TODAY"}, kCallClock, {{"VISITLOG_DRIVE_C", tree_.Path()}});
  EXPECT_EQ(result.ExitStatus, 0) << result.Out;
  for (const std::string& text : std::vector<std::string>{
           "drive C:              " + tree_.Path() + " (VISITLOG_DRIVE_C)",
           "data directory        \"C:\\WC\\DATA\\\" -> " + board_.Home + "/DATA/",
           "No problem found.",
       }) {
    EXPECT_NE(result.Out.find(text), std::string::npos) << text << "\n" << result.Out;
  }
}

TEST_F(HostRequestTest, CheckNamesEachProblemWithItsFix) {
  struct Case {
    std::string Name;
    std::string FakeTime;
    // 0 stands for no drive letter; the directories are then relative, as in the missing display
    // directory's text.
    char Drive;                              // the board's directories on this drive letter
    std::map<std::string, std::string> Env;  // added for the run
    // Texts are broken off where a path of the temporary tree would follow, since that path
    // differs from run to run; the fix after it is then a text of its own.
    std::vector<std::string> Expected;       // in the problem lines
  };
  // The unmapped drive needs no damage to the board: it has the letter C but no VISITLOG_DRIVE_C
  // in its environment.
  const std::vector<Case> cases = {
      {"unknown time zone",
       kCallClock,
       0,
       {{"TZ", "Europe/Berln"}},
       {"PROBLEM: TZ=Europe/Berln names no time zone this host knows", "taken as UTC",
        "fix: set TZ to a zone the host knows"}},
      {"unmapped drive",
       kCallClock,
       'C',
       {},
       {"PROBLEM: data directory \"C:\\WC\\DATA\\\" lies on a drive that is not mapped; fix: set "
        "VISITLOG_DRIVE_C to the host directory of drive C:"}},
      {"missing display directory",
       kCallClock,
       0,
       {},
       {"PROBLEM: display directory \".\\..\\..\\DISPLAY\\C0\\\" does not exist on this host",
        "fix: create that directory, or correct the conference's display directory"}},
      {"cut MAKEWILD.DAT",
       kCallClock,
       0,
       {},
       {"PROBLEM: >> Line 40080 , error 62 on accessing MAKEWILD.DAT << (host path ",
        "fix: MAKEWILD.DAT holds 804 bytes and a run reads 805"}},
      {"no MAKEWILD.DAT",
       kCallClock,
       0,
       {},
       {"PROBLEM: ERROR - cannot access MAKEWILD.DAT from within current directory (host path ",
        "No such file or directory); fix: start visitlog in the node's work directory"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    tools::SampleBoardSetup setup;
    setup.DriveLetter = c.Drive;
    // The tree serves the cases in turn, so what the last one cut or removed must go before the
    // board is built anew. The root directory is made again because RemoveTree takes it away as
    // well.
    tools::RemoveTree(tree_.Path());
    tools::MakeDirectories(tree_.Path());
    Build(setup);
    const std::string makewild = board_.Home + "/MAKEWILD.DAT";
    // Damage is chosen by the case's name and done after Build, which would otherwise repair it. A
    // name changed in the table alone leaves the board whole, and the case then fails for want of
    // its problem.
    if (c.Name == "missing display directory") tools::RemoveTree(board_.DisplayDir(0));
    if (c.Name == "cut MAKEWILD.DAT") {
      // One byte short of the 805 that a run reads, the smallest cut that can be noticed.
      tools::WriteFileBytes(makewild, tools::ReadFileBytes(makewild).substr(0, 804));
    }
    if (c.Name == "no MAKEWILD.DAT") tools::RemoveTree(makewild);
    test_support::RunResult result = Run({"--check", "TODAY"}, c.FakeTime, c.Env);
    EXPECT_EQ(result.ExitStatus, 1);
    for (const std::string& text : c.Expected) {
      EXPECT_NE(result.Out.find(text), std::string::npos) << text << "\n" << result.Out;
    }
    EXPECT_EQ(result.Out.find("No problem found."), std::string::npos);
  }
}

// What harms no run is a note, and a board with notes alone exits 0: no
// DOOR.SYS (the state between calls under -k), a stale one, and a call the
// store holds already. (A log-off later than the host's time is a host in
// another zone than the board, which loses every caller: a problem, in
// board_check_predicts_posix_test.cc.)
TEST_F(HostRequestTest, CheckTellsNotesAndFindsNoProblemInThem) {
  struct Case {
    std::string Name;
    std::string FakeTime;
    std::vector<std::string> Expected;
  };
  const std::vector<Case> cases = {
      {"no DOOR.SYS",
       kCallClock,
       {"NOTE: no DOOR.SYS in the current directory (", "a run now records no caller",
        "under -k, that is as it should be"}},
      {"stale DOOR.SYS",
       "@2026-12-22 14:40:00",
       {"NOTE: a run now would not record John Doe: DOOR.SYS gives the log-off time 14:31, more "
        "than 2 minutes before the host's time 14:40 in TZ=UTC",
        "let the board start visitlog right after each call", "in TZ"}},
      {"call already stored",
       kCallClock,
       {"NOTE: the store holds DOOR.SYS's call already (John Doe, log-off 14:31): a run now adds "
        "nothing and says \"already recorded\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    tools::RemoveTree(tree_.Path());
    tools::MakeDirectories(tree_.Path());
    Build(tools::SampleBoardSetup{});
    if (c.Name == "no DOOR.SYS") tools::RemoveTree(board_.NodeDir(1) + "/DOOR.SYS");
    if (c.Name == "call already stored") {
      tools::WriteFileBytes(board_.StorePath(), tools::StoreBytes(tools::DayKeyOf(2026, 12, 22),
                                                                  {tools::SampleRecord{}}));
    }
    test_support::RunResult result = Run({"--check", "TODAY"}, c.FakeTime, {{"TZ", "UTC"}});
    EXPECT_EQ(result.ExitStatus, 0) << result.Out;
    for (const std::string& text : c.Expected) {
      EXPECT_NE(result.Out.find(text), std::string::npos) << text << "\n" << result.Out;
    }
    EXPECT_NE(result.Out.find("No problem found."), std::string::npos) << result.Out;
    EXPECT_EQ(result.Out.find("PROBLEM"), std::string::npos) << result.Out;
    EXPECT_EQ(result.Out.find("a run now would record the caller"), std::string::npos);
  }
}

// --check takes a store's day by the run's own rule, and the run then does
// what it said: a store of the next day is the current day's only in the
// day's last ten minutes, any other day's is started afresh.
TEST_F(HostRequestTest, CheckTellsTheStoresDayAsTheRunTakesIt) {
  struct Case {
    std::string Clock;
    std::string Logoff;  // DOOR.SYS's, within two minutes
    int32_t StoredDay;
    std::string Told;
    int32_t DayAfterTheRun;
    bool ClockProblem;  // the store's day is later than this node's date
  };
  const std::string kept = "a run keeps its 3 calls in .\\..\\..\\DATA\\ARCHIVE\\VL";
  const std::vector<Case> cases = {
      {"@2026-12-22 14:32:00", "14:31", 261223,
       "day 261223, 3 calls; not the current day's: " + kept +
           "261223.DAT, then starts it afresh for 261222",
       261222, true},
      {"@2026-12-22 23:49:59", "23:49", 261223, "not the current day's: " + kept + "261223.DAT",
       261222, true},
      {"@2026-12-22 23:50:00", "23:50", 261223,
       "the next day's (261223), 3 calls; in the day's last ten minutes a run keeps it", 261223,
       false},
      {"@2026-12-22 23:59:59", "23:59", 261223, "the next day's (261223), 3 calls", 261223, false},
      {"@2026-12-22 14:32:00", "14:31", 261221,
       "day 261221, 3 calls; not the current day's: " + kept + "261221.DAT", 261222, false},
      {"@2026-12-22 14:32:00", "14:31", 261222, "today (261222), 3 calls", 261222, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Clock + " store of " + std::to_string(c.StoredDay));
    tools::RemoveTree(tree_.Path());
    tools::MakeDirectories(tree_.Path());
    Build(tools::SampleBoardSetup{});
    tools::SampleCaller caller;
    caller.Logon = "14:00";
    caller.Logoff = c.Logoff;
    tools::WriteDoorSys(board_, 1, caller);
    std::vector<tools::SampleRecord> earlier(3);
    for (tools::SampleRecord& r : earlier) r.UserName = "Earlier Caller";
    tools::WriteFileBytes(board_.StorePath(), tools::StoreBytes(c.StoredDay, earlier));
    test_support::RunResult check = Run({"--check", "TODAY"}, c.Clock, {{"TZ", "UTC"}});
    EXPECT_EQ(check.ExitStatus, c.ClockProblem ? 1 : 0) << check.Out;
    EXPECT_EQ(check.Out.find("PROBLEM: this node's date is before the store's: the store holds "
                             "day 261223 and this node's date is day 261222") != std::string::npos,
              c.ClockProblem)
        << check.Out;
    EXPECT_NE(check.Out.find("VISITLOG.DAT          " + board_.Home + "/DATA/VISITLOG.DAT: "),
              std::string::npos)
        << check.Out;
    EXPECT_NE(check.Out.find(c.Told), std::string::npos) << c.Told << "\n" << check.Out;
    EXPECT_NE(check.Out.find("a run now would record the caller"), std::string::npos);

    test_support::RunSetup run;
    run.Arguments = {"TODAY"};
    run.Directory = board_.NodeDir(1);
    run.Environment["WCNODEID"] = "1";
    run.Environment["TZ"] = "UTC";
    run.FakeTime = c.Clock;
    test_support::RunVisitlog(run);
    int32_t day = 0;
    int32_t count = 0;
    tools::ParseStoreRecords(tools::ReadFileBytes(board_.StorePath()), &day, &count);
    EXPECT_EQ(day, c.DayAfterTheRun);
    EXPECT_EQ(count, c.DayAfterTheRun == c.StoredDay ? 4 : 1);
  }
}

}  // namespace
}  // namespace visitlog
