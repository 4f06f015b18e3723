// Host paths reach the sysop in the host's own text, UTF-8: --check, the
// lines on standard error and the run log show a board under /srv/mü as
// it is, a board's own code page 437 texts as their letters, and a byte
// that is no UTF-8 (a directory the board names with a code page 437
// letter that is not there) as <XX>, never raw.
#include <gtest/gtest.h>

#include <string>

#include "sample_board.h"
#include "support/run_binary.h"
#include "temp_tree.h"

namespace visitlog {
namespace {

constexpr char kCallClock[] = "@2026-12-22 14:32:00";
// The same moment at fifty times the pace: a report's 10-second pause
// passes in a fifth of a second.
constexpr char kFastClock[] = "@2026-12-22 14:32:00 x50";

// Whether `text` is UTF-8 through and through, with no control character
// but the line end.
bool IsCleanUtf8(const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = 0;
    if (lead == '\n' || (lead >= 0x20 && lead < 0x7f)) {
      length = 1;
    } else if (lead >= 0xc2 && lead < 0xe0) {
      length = 2;
    } else if (lead >= 0xe0 && lead < 0xf0) {
      length = 3;
    } else if (lead >= 0xf0 && lead < 0xf5) {
      length = 4;
    } else {
      return false;
    }
    if (at + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[at + k]) & 0xc0) != 0x80) return false;
    }
    at += length;
  }
  return true;
}

test_support::RunResult RunIn(const tools::SampleBoard& board, std::vector<std::string> arguments,
                              const std::string& log, const char* fakeTime = kCallClock) {
  test_support::RunSetup setup;
  setup.Arguments = std::move(arguments);
  setup.Directory = board.NodeDir(1);
  setup.Environment["WCNODEID"] = std::nullopt;
  setup.Environment["TZ"] = "UTC";
  setup.Environment["VISITLOG_LOG"] = log;
  setup.FakeTime = fakeTime;
  return test_support::RunVisitlog(setup);
}

TEST(HostTextTest, ABoardUnderALetterBeyondAsciiIsShownAsItIs) {
  tools::TempTree tree;
  const std::string root = tree.Path() + "/m\xc3\xbc";  // "mü" in UTF-8
  tools::MakeDirectories(root);
  tools::SampleBoardSetup setup;
  setup.BoardName = "Caf\x82 Board";  // é in code page 437
  const tools::SampleBoard board = tools::BuildSampleBoard(root, setup);
  tools::WriteDoorSys(board, 1, tools::SampleCaller{});
  const test_support::RunResult checked =
      RunIn(board, {"--check", "TODAY"}, tree.Path() + "/visitlog.log");
  EXPECT_EQ(checked.ExitStatus, 0) << checked.Out;
  EXPECT_NE(checked.Out.find("board home            " + root + "/WC/\n"), std::string::npos)
      << checked.Out;
  EXPECT_NE(checked.Out.find(root + "/WC/MAKEWILD.DAT: readable"), std::string::npos);
  EXPECT_NE(checked.Out.find("\"Caf\xc3\xa9 Board\""), std::string::npos) << checked.Out;
  EXPECT_EQ(checked.Out.find("\xe2\x94\x9c"), std::string::npos) << "ü read as code page 437";
  EXPECT_TRUE(IsCleanUtf8(checked.Out)) << checked.Out;
}

TEST(HostTextTest, AMissingDirectoryWithACodePage437LetterIsShownInHex) {
  tools::TempTree tree;
  const tools::SampleBoardSetup setup;
  const tools::SampleBoard board = tools::BuildSampleBoard(tree.Path(), setup);
  tools::WriteDoorSys(board, 1, tools::SampleCaller{});
  tools::WriteFileBytes(board.Home + "/MAKEWILD.DAT", tools::MakewildBytes(setup,
                                                                           ".\\..\\..\\D\x9a"
                                                                           "TA\\"));
  const std::string log = tree.Path() + "/visitlog.log";
  const std::string shownPath = board.Home + "/D<9A>TA";

  const test_support::RunResult run = RunIn(board, {"TODAY", "-q"}, log, kFastClock);
  EXPECT_EQ(run.Err.find('\x9a'), std::string::npos) << "a raw byte on standard error";
  EXPECT_NE(run.Err.find("(host path " + shownPath), std::string::npos) << run.Err;
  EXPECT_TRUE(IsCleanUtf8(run.Err)) << run.Err;
  const std::string logged = tools::ReadFileBytes(log);
  EXPECT_EQ(logged.find('\x9a'), std::string::npos) << "a raw byte in the run log";
  EXPECT_NE(logged.find("(host path " + shownPath), std::string::npos) << logged;
  EXPECT_TRUE(IsCleanUtf8(logged)) << logged;

  const test_support::RunResult checked = RunIn(board, {"--check", "TODAY"}, log);
  EXPECT_EQ(checked.ExitStatus, 1) << checked.Out;
  // The board's text as its letters (0x9A is Ü), the host path in hex.
  EXPECT_NE(checked.Out.find("\".\\..\\..\\D\xc3\x9cTA\\\" -> " + shownPath), std::string::npos)
      << checked.Out;
  EXPECT_TRUE(IsCleanUtf8(checked.Out)) << checked.Out;
}

}  // namespace
}  // namespace visitlog
