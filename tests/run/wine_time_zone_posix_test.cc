// The Windows build speaks of Windows' own time zone: --help, --check and
// the stale-call line name it by its Windows name and offset and tell the
// sysop to set it, never TZ. Under Wine the system's zone is the TZ Wine
// starts with, so each case runs the Windows program in a zone of its own.
//
// The program is run by VISITLOG_WINDOWS_COMMAND, as in
// wine_terminal_posix_test.cc; scripts/checks/wine_console.sh sets it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "sample_board.h"
#include "support/run_binary.h"
#include "temp_tree.h"

namespace visitlog {
namespace {

std::vector<std::string> WindowsCommand() {
  std::vector<std::string> words;
  const char* text = std::getenv("VISITLOG_WINDOWS_COMMAND");
  std::istringstream in(text != nullptr ? text : "");
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The Windows program in `dir` with `arguments`, Wine's zone `tz`, on the
// host's own clock (the zone's name and offset do not need a faked one).
test_support::RunResult RunWindows(const std::string& dir, const std::string& tz,
                                   const std::vector<std::string>& arguments) {
  const std::vector<std::string> command = WindowsCommand();
  test_support::RunSetup run;
  run.Directory = dir;
  run.Program = command[0];
  run.Arguments = {command.begin() + 1, command.end()};
  run.Arguments.insert(run.Arguments.end(), arguments.begin(), arguments.end());
  run.Environment = {{"WCNODEID", "1"}, {"WINEDEBUG", "-all"}, {"TZ", tz}};
  run.TimeoutSeconds = 90;
  return test_support::RunVisitlog(run);
}

class WineTimeZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (WindowsCommand().size() < 2) {
      GTEST_SKIP() << "VISITLOG_WINDOWS_COMMAND is not set: scripts/checks/wine_console.sh runs "
                      "these with the Windows build";
    }
  }
};

TEST_F(WineTimeZoneTest, CheckAndTheStaleLineNameWindowsZoneAndOffset) {
  tools::TempTree tree;
  tools::SampleBoard board = tools::BuildSampleBoard(tree.Path(), tools::SampleBoardSetup{});
  // A log-off of long ago: stale whatever the host's time of day.
  tools::SampleCaller caller;
  caller.Logoff = "00:00";
  caller.Logon = "00:00";
  struct Case {
    const char* Tz;
    const char* Standard;  // the zone's Windows names, standard and daylight
    const char* Daylight;
    const char* StandardOffset;
    const char* DaylightOffset;
  };
  const Case cases[] = {
      {"UTC", "", "", "UTC+00:00", "UTC+00:00"},
      {"America/New_York", "Eastern Standard Time", "Eastern Daylight Time", "UTC-05:00",
       "UTC-04:00"},
      {"Asia/Kolkata", "India Standard Time", "India Standard Time", "UTC+05:30", "UTC+05:30"},
  };
  for (const Case& c : cases) {
    tools::WriteDoorSys(board, 1, caller);
    test_support::RunResult check = RunWindows(board.NodeDir(1), c.Tz, {"--check"});
    // The host's time of day may be 00:00 to 00:02 in the zone, when the
    // call is not stale; the zone is named either way.
    const size_t zone = check.Out.find("in Windows' time zone ");
    ASSERT_NE(zone, std::string::npos) << c.Tz << "\n" << check.Out;
    const std::string named = check.Out.substr(zone, check.Out.find_first_of("\r\n", zone) - zone);
    const bool standard = named.find(c.StandardOffset) != std::string::npos &&
                          named.find(c.Standard) != std::string::npos;
    const bool daylight = named.find(c.DaylightOffset) != std::string::npos &&
                          named.find(c.Daylight) != std::string::npos;
    EXPECT_TRUE(standard || daylight) << c.Tz << ": " << named;
    for (const char* tz : {" TZ", "TZ="}) {
      EXPECT_EQ(check.Out.find(tz), std::string::npos) << c.Tz << "\n" << check.Out;
    }
    if (check.Out.find("PROBLEM: a run now would not record") != std::string::npos) {
      EXPECT_NE(check.Out.find("and set Windows' time zone to the board's when"), std::string::npos)
          << check.Out;
    }

    test_support::RunResult run = RunWindows(board.NodeDir(1), c.Tz, {"TODAY", "-q"});
    if (run.Err.find("not recorded") != std::string::npos) {
      EXPECT_NE(run.Err.find(named.substr(3)), std::string::npos) << run.Err;
      EXPECT_NE(run.Err.find("; run the door right after the call, and set Windows' time zone "
                             "to the board's"),
                std::string::npos)
          << run.Err;
      EXPECT_EQ(run.Err.find(" TZ"), std::string::npos) << run.Err;
    }
  }
}

TEST_F(WineTimeZoneTest, HelpSaysTheZoneIsWindowsOwn) {
  tools::TempTree tree;
  test_support::RunResult help = RunWindows(tree.Path(), "UTC", {"--help"});
  EXPECT_NE(help.Out.find("\n  (time zone)          Windows' own, which must be the board's; TZ "
                          "is not used"),
            std::string::npos)
      << help.Out;
  EXPECT_EQ(help.Out.find("TZ=zone"), std::string::npos) << help.Out;
}

}  // namespace
}  // namespace visitlog
