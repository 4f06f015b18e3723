// Whole runs in a real terminal: tmux runs the program in an 80 x 25 pane,
// keys are typed with send-keys and the screen is read back. After every
// ending the pane's terminal must be sane again (echo and line editing on,
// cursor shown).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos_file.h"
#include "sample_board.h"
#include "support/run_binary.h"
#include "support/tmux_pane.h"
#include "temp_tree.h"

namespace visitlog {
namespace {

using test_support::ShellQuote;
using test_support::TmuxPane;
using Clock = std::chrono::steady_clock;

const std::string kBanner =
    "VISITLOG version 3.36, the day's callers of a multi-node Wildcat! board";

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test_support::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }

  // The shell command of the pane: the program in `dir`, then the terminal's
  // settings into a file, then a marker that the program has ended.
  std::string Command(const std::string& dir, const std::vector<std::string>& arguments,
                      const std::string& fakeTime = "", const std::string& extraEnv = "") {
    dir_ = dir;
    std::string line = "cd " + ShellQuote(dir) +
                       " && env -u NO_COLOR WCNODEID=1 ASAN_OPTIONS=verify_asan_link_order=0 " +
                       extraEnv + " ";
    if (!fakeTime.empty()) {
      line += "LD_PRELOAD=" + ShellQuote(test_support::FaketimeLibrary()) +
              " FAKETIME=" + ShellQuote(fakeTime) + " ";
    }
    line += ShellQuote(VISITLOG_BINARY);
    for (const std::string& argument : arguments) line += " " + ShellQuote(argument);
    line += "; stty -a > " + ShellQuote(dir + "/stty.txt") + "; echo ended > " +
            ShellQuote(dir + "/ended.txt") + "; exec sleep 600";
    return line;
  }

  bool WaitForEnd(double seconds) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
      if (tools::FileExists(dir_ + "/ended.txt")) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  void ExpectSaneTerminal(const TmuxPane& pane) {
    std::string stty = tools::ReadFileBytes(dir_ + "/stty.txt");
    EXPECT_NE(stty.find(" echo "), std::string::npos) << stty;
    EXPECT_EQ(stty.find("-echo "), std::string::npos) << stty;
    EXPECT_EQ(stty.find("-icanon"), std::string::npos) << stty;
    EXPECT_EQ(pane.Display("#{cursor_flag}"), "1") << "cursor shown";
  }

  static std::vector<std::string> Rows(const std::string& capture) {
    std::vector<std::string> rows;
    size_t start = 0;
    while (start < capture.size()) {
      size_t end = capture.find('\n', start);
      if (end == std::string::npos) end = capture.size();
      std::string row = capture.substr(start, end - start);
      // Painted blanks and never-written cells read the same.
      while (!row.empty() && row.back() == ' ') row.pop_back();
      rows.push_back(row);
      start = end + 1;
    }
    rows.resize(25);
    return rows;
  }

  tools::SampleBoard MakeBoard() {
    board_ = tools::BuildSampleBoard(tree_.Path(), tools::SampleBoardSetup{});
    tools::WriteDoorSys(board_, 1, tools::SampleCaller{});
    return board_;
  }

  tools::TempTree tree_;
  tools::SampleBoard board_;
  std::string dir_;
};

TEST_F(TerminalTest, HelpStaysAsLines) {
  TmuxPane pane(Command(tree_.Path(), {}));
  ASSERT_TRUE(WaitForEnd(10));
  std::vector<std::string> rows = Rows(pane.Capture());
  EXPECT_EQ(rows[0], kBanner);
  EXPECT_EQ(rows[1], "");
  EXPECT_EQ(rows[2],
            "[d:][\\path\\]VISITLOG display [/b|/d] [-c:nnnn] [-k] [-l] [-p] [-q] [-r] [-s]");
  ExpectSaneTerminal(pane);
}

TEST_F(TerminalTest, EscDuringTheCommandLineErrorPauseEndsItAtOnce) {
  // At twice the speed the pause would last five seconds.
  TmuxPane pane(Command(tree_.Path(), {"list", "/b", "-d"}, "@2026-12-22 14:34:00 x2"));
  ASSERT_TRUE(pane.WaitForText(">> Switch /B and /D cannot appear both <<", 10)) << pane.Capture();
  auto sent = Clock::now();
  pane.SendKeys({"Escape"});
  ASSERT_TRUE(WaitForEnd(10));
  double seconds = std::chrono::duration<double>(Clock::now() - sent).count();
  EXPECT_LT(seconds, 2.5);
  std::vector<std::string> rows = Rows(pane.Capture());
  EXPECT_EQ(rows[0], "Execution halted...");
  for (int row = 1; row < 25; ++row) EXPECT_EQ(rows[row], "") << row;
  ExpectSaneTerminal(pane);
}

TEST_F(TerminalTest, QuietRunLeavesTheBannerAndTheFinishedQuietLine) {
  tools::SampleBoard board = MakeBoard();
  TmuxPane pane(Command(board.NodeDir(1), {"TODAY", "-q"}));
  ASSERT_TRUE(WaitForEnd(20));
  std::vector<std::string> rows = Rows(pane.Capture());
  EXPECT_EQ(rows[0], kBanner);
  EXPECT_EQ(rows[1], "Quiet Mode -- Processing Callers, Please wait! ... (*)");
  EXPECT_EQ(rows[2], "");
  // The line end: the cursor rests at the start of the next row.
  EXPECT_EQ(pane.Display("#{cursor_x},#{cursor_y}"), "0,2");
  // No colour was set and nothing was cleared.
  std::string coloured = pane.Capture(true);
  EXPECT_EQ(coloured.find("\x1b[4"), std::string::npos) << coloured;
  ExpectSaneTerminal(pane);
}

TEST_F(TerminalTest, OpeningScreenThenEscHaltsOnAClearedScreen) {
  tools::SampleBoard board = MakeBoard();
  const std::string display = board.DisplayDir(0) + "/TODAY.BBS";
  tools::WriteFileBytes(display, "yesterday's list\r\n");
  tools::WriteFileBytes(board.StorePath(), tools::StoreBytes(tools::DayKeyOf(2026, 12, 22), {}));
  // Another node holds the store: the run waits in the store's wait test,
  // with its opening screen up, and serves the ESC check once the wait ends.
  auto holder = std::make_unique<DosFile>();
  ASSERT_EQ(OpenDosFile(board.StorePath(), ShareMode::ReadWriteDenyWrite, holder.get()), 0);
  TmuxPane pane(Command(board.NodeDir(1), {"TODAY"}));
  ASSERT_TRUE(pane.WaitForText("Scanning Callers", 10)) << pane.Capture();
  std::vector<std::string> rows = Rows(pane.Capture());
  std::string coloured = pane.Capture(true);
  EXPECT_EQ(pane.Display("#{cursor_flag}"), "0") << "hidden until the end";
  pane.SendKeys({"Escape"});
  // Held past the first second of the run (the ESC check's first turn), well
  // within the few seconds the wait test keeps trying.
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));
  holder.reset();

  EXPECT_EQ(
      rows[0], "\u250c" + [] {
        std::string s;
        for (int i = 0; i < 78; ++i) s += "\u2500";
        return s;
      }() + "\u2510");
  EXPECT_EQ(rows[1].substr(0, 25), "\u2502 VISITLOG version 3.36");
  EXPECT_NE(rows[7].find("\u2550 Scanning Callers \u2550"), std::string::npos) << rows[7];
  EXPECT_NE(rows[11].find("Reading       : "), std::string::npos);
  EXPECT_NE(rows[12].find("Last processed: "), std::string::npos);
  EXPECT_EQ(rows[24].substr(0, 9), "ESC-Abort");
  EXPECT_NE(rows[24].find("Node: 1"), std::string::npos);
  // The title box in blue on cyan, the background in light grey on black.
  EXPECT_NE(coloured.find("\x1b[34m\x1b[46m"), std::string::npos) << coloured.substr(0, 300);
  EXPECT_NE(coloured.find("\x1b[37m\x1b[40m\u2591"), std::string::npos);

  ASSERT_TRUE(WaitForEnd(20));
  rows = Rows(pane.Capture());
  EXPECT_EQ(rows[0], "Execution halted...");
  for (int row = 1; row < 25; ++row) EXPECT_EQ(rows[row], "") << row;
  EXPECT_EQ(tools::ReadFileBytes(display), "yesterday's list\r\n");
  ExpectSaneTerminal(pane);
}

TEST_F(TerminalTest, NormalEndLeavesAnEmptyScreen) {
  tools::SampleBoard board = MakeBoard();
  TmuxPane pane(Command(board.NodeDir(1), {"TODAY"}));
  ASSERT_TRUE(WaitForEnd(20));
  std::vector<std::string> rows = Rows(pane.Capture());
  for (int row = 0; row < 25; ++row) EXPECT_EQ(rows[row], "") << row;
  EXPECT_EQ(pane.Display("#{cursor_x},#{cursor_y}"), "0,0");
  EXPECT_TRUE(tools::FileExists(board.DisplayDir(0) + "/TODAY.BBS"));
  ExpectSaneTerminal(pane);
}

TEST_F(TerminalTest, EscDuringTheErrorLineReportHasNoEffect) {
  tools::SampleBoard board = MakeBoard();
  tools::RemoveTree(board.DisplayDir(0));
  // At five times the speed the report's pause lasts two seconds.
  TmuxPane pane(Command(board.NodeDir(1), {"TODAY"}, "@2026-12-22 14:34:00 x5"));
  ASSERT_TRUE(pane.WaitForText(">> Line 10130 , error 76 on accessing TODAY.BBS <<", 10))
      << pane.Capture();
  auto shown = Clock::now();
  pane.SendKeys({"Escape"});
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  EXPECT_NE(pane.Capture().find(">> Line 10130"), std::string::npos) << "the report stays";
  // Blinking bright white.
  EXPECT_NE(pane.Capture(true).find("\x1b[5m"), std::string::npos) << pane.Capture(true);
  ASSERT_TRUE(WaitForEnd(20));
  EXPECT_GT(std::chrono::duration<double>(Clock::now() - shown).count(), 1.5);
  std::string screen = pane.Capture();
  EXPECT_EQ(screen.find("Execution halted"), std::string::npos);
  EXPECT_EQ(screen.find(">> Line"), std::string::npos) << "cleared after the pause";
  ExpectSaneTerminal(pane);
}

}  // namespace
}  // namespace visitlog
