// The Windows build's DOS paths on the host's file system under Wine. A
// data path that is a \\?\ path written with "/", as the board's texts may
// separate: Windows takes a \\?\ name unparsed, so the program gives it
// "\" first, and the caller is recorded where the same path with "\"
// would put it. And of two directories that differ only in case, the one
// named exactly is written into, as on Linux.
//
// The program is run by VISITLOG_WINDOWS_COMMAND, as in
// wine_terminal_posix_test.cc; scripts/checks/wine_console.sh sets it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "sample_board.h"
#include "store_image.h"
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

// "HH:MM" of the host's clock in UTC: a call that logged off now.
std::string NowInUtc() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", utc.tm_hour, utc.tm_min);
  return text;
}

TEST(WineDosPathsTest, ADataPathInTheUnparsedFormWithSlashesIsFollowed) {
  const std::vector<std::string> command = WindowsCommand();
  if (command.size() < 2) {
    GTEST_SKIP() << "VISITLOG_WINDOWS_COMMAND is not set: scripts/checks/wine_console.sh runs "
                    "these with the Windows build";
  }
  // Wine's drive Z: is the host's root.
  const struct {
    const char* Label;
    char Separator;
  } cases[] = {{"with /", '/'}, {"with \\", '\\'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    tools::TempTree tree;
    tools::SampleBoard board = tools::BuildSampleBoard(tree.Path(), tools::SampleBoardSetup{});
    std::string dataPath = "Z:" + board.Home + "/DATA/";
    for (char& ch : dataPath) {
      if (ch == '/') ch = c.Separator;
    }
    dataPath = "\\\\?\\" + dataPath;
    tools::WriteFileBytes(board.Home + "/MAKEWILD.DAT",
                          tools::MakewildBytes(tools::SampleBoardSetup{}, dataPath));
    tools::SampleCaller caller;
    caller.Logon = caller.Logoff = NowInUtc();
    tools::WriteDoorSys(board, 1, caller);

    test_support::RunSetup run;
    run.Directory = board.NodeDir(1);
    run.Program = command[0];
    run.Arguments = {command.begin() + 1, command.end()};
    run.Arguments.insert(run.Arguments.end(), {"TODAY", "-q"});
    run.Environment = {{"WCNODEID", "1"}, {"WINEDEBUG", "-all"}, {"TZ", "UTC"}};
    run.TimeoutSeconds = 90;
    const test_support::RunResult result = test_support::RunVisitlog(run);
    EXPECT_EQ(result.Out.find(">> Line"), std::string::npos) << result.Out;
    EXPECT_EQ(result.Err.find("stale"), std::string::npos) << result.Err;
    int32_t day = 0;
    int32_t count = 0;
    const std::vector<tools::SampleRecord> records =
        tools::ParseStoreRecords(tools::ReadFileBytes(board.StorePath()), &day, &count);
    ASSERT_EQ(records.size(), 1u) << result.Out << result.Err;
    EXPECT_EQ(records[0].UserName.substr(0, 8), "John Doe");
  }
}

// CONFDESC.DAT of the sample board with conference 0's display directory
// given as `text`.
std::string ConfdescWithDisplayDir(const std::string& text) {
  std::vector<std::string> bulletins;
  std::vector<std::string> displays;
  for (int c = 0; c <= 2; ++c) {
    bulletins.push_back(".\\..\\..\\BULLETIN\\C" + std::to_string(c) + "\\");
    displays.push_back(".\\..\\..\\DISPLAY\\C" + std::to_string(c) + "\\");
  }
  displays[0] = text;
  return tools::ConfdescBytes(3, bulletins, displays);
}

// Two directories that differ only in a letter's case, on the host's file
// system under Wine: the Windows build writes into the one whose name is
// the text's exactly, as the Linux build does.
TEST(WineDosPathsTest, TheExactNameWinsOverACaseBlindMatch) {
  const std::vector<std::string> command = WindowsCommand();
  if (command.size() < 2) {
    GTEST_SKIP() << "VISITLOG_WINDOWS_COMMAND is not set: scripts/checks/wine_console.sh runs "
                    "these with the Windows build";
  }
  const struct {
    const char* Label;
    const char* DisplayDir;  // code page 437
    const char* Written;     // under the board home, UTF-8
    const char* Untouched;
  } cases[] = {
      {"a-umlaut as written", ".\\..\\..\\DISPLAY\\\x84RGER\\", "DISPLAY/\xc3\xa4RGER",
       "DISPLAY/\xc3\x84RGER"},
      {"A-umlaut as written", ".\\..\\..\\DISPLAY\\\x8eRGER\\", "DISPLAY/\xc3\x84RGER",
       "DISPLAY/\xc3\xa4RGER"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    tools::TempTree tree;
    tools::SampleBoard board = tools::BuildSampleBoard(tree.Path(), tools::SampleBoardSetup{});
    tools::WriteFileBytes(board.Home + "/CONFDESC.DAT", ConfdescWithDisplayDir(c.DisplayDir));
    tools::MakeDirectories(board.Home + "/" + c.Written);
    tools::MakeDirectories(board.Home + "/" + c.Untouched);
    tools::SampleCaller caller;
    caller.Logon = caller.Logoff = NowInUtc();
    tools::WriteDoorSys(board, 1, caller);

    test_support::RunSetup run;
    run.Directory = board.NodeDir(1);
    run.Program = command[0];
    run.Arguments = {command.begin() + 1, command.end()};
    run.Arguments.insert(run.Arguments.end(), {"TODAY", "-q"});
    run.Environment = {{"WCNODEID", "1"}, {"WINEDEBUG", "-all"}, {"TZ", "UTC"}};
    run.TimeoutSeconds = 90;
    const test_support::RunResult result = test_support::RunVisitlog(run);
    EXPECT_EQ(result.Out.find(">> Line"), std::string::npos) << result.Out;
    const std::string written = board.Home + "/" + c.Written + "/TODAY.BBS";
    ASSERT_TRUE(tools::FileExists(written)) << c.Written;
    EXPECT_NE(tools::ReadFileBytes(written).find("John Doe"), std::string::npos);
    EXPECT_FALSE(tools::FileExists(board.Home + "/" + c.Untouched + "/TODAY.BBS"));
  }
}

}  // namespace
}  // namespace visitlog
