// Whole runs of the real program for the paths that need no board.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run/command_line.h"
#include "support/run_binary.h"
#include "temp_tree.h"

namespace visitlog {
namespace {

using test_support::RunSetup;
using test_support::RunVisitlog;

const char kBanner[] = "VISITLOG version 3.36, the day's callers of a multi-node Wildcat! board\n";

std::string HelpOutput() {
  std::string text = kBanner;
  for (const std::string& line : HelpLines()) {
    // The help's two CP437 guillemets reach a UTF-8 host as « and ».
    std::string shown;
    for (char c : line) {
      if (c == '\xae') {
        shown += "\xc2\xab";
      } else if (c == '\xaf') {
        shown += "\xc2\xbb";
      } else {
        shown += c;
      }
    }
    text += shown + "\n";
  }
  return text;
}

// On the host's own clock: the help never waits, where a command-line
// error would pause ten seconds.
TEST(RunSequenceTest, HelpForEmptyBlankAndQuestionMark) {
  tools::TempTree empty;
  const std::vector<std::vector<std::string>> lines = {{},     {"   "}, {"?"},      {" ", "?"},
                                                       {"/?"}, {"-?"},  {" ", "/?"}};
  for (const auto& arguments : lines) {
    RunSetup setup;
    setup.Arguments = arguments;
    setup.Directory = empty.Path();
    test_support::RunResult result = RunVisitlog(setup);
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Out, HelpOutput()) << (arguments.empty() ? "" : arguments.back());
    EXPECT_EQ(result.Err, "");
    EXPECT_LT(result.Seconds, 5);
  }
  EXPECT_TRUE(std::filesystem::is_empty(empty.Path())) << "the help writes no file";
}

TEST(RunSequenceTest, CommandLineErrorNeedsNoBoardAndPausesTenSeconds) {
  tools::TempTree empty;
  RunSetup setup;
  setup.Arguments = {"list", "/b", "-d"};
  setup.Directory = empty.Path();
  setup.FakeTime = "@2026-12-22 14:34:00 x50";
  test_support::RunResult result = RunVisitlog(setup);
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_EQ(result.Out,
            std::string(kBanner) +
                "\nCOMMAND LINE: LIST /B -D\n>> Switch /B and /D cannot appear both <<\n");
  // Ten seconds at fifty times speed: about a fifth of a second, never the full ten.
  EXPECT_GT(result.Seconds, 0.1);
  EXPECT_LT(result.Seconds, 5);
}

}  // namespace
}  // namespace visitlog
