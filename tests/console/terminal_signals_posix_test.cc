// The terminal after signals, in a real terminal (tmux): a run ended by
// SIGQUIT, SIGTERM, SIGHUP, SIGINT or another ending signal, a run stopped by Ctrl-Z and taken to
// the front again with fg, and a run that meets a file-size limit all leave
// the terminal's settings exactly as they were before, the cursor shown and
// autowrap on. The runs are caught in the error-line report's pause (the
// display directory is missing), while the terminal is the program's:
// keys without echo, cursor hidden, autowrap off.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "sample_board.h"
#include "support/run_binary.h"
#include "support/tmux_pane.h"
#include "temp_tree.h"

namespace visitlog {
namespace {

using test_support::ShellQuote;
using test_support::TmuxPane;
using Clock = std::chrono::steady_clock;

const std::string kReport = ">> Line 10130 , error 76 on accessing TODAY.BBS <<";

// Polls `done` until it holds; false after `seconds`.
bool WaitUntil(const std::function<bool()>& done, double seconds) {
  auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

class TerminalSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test_support::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    board_ = tools::BuildSampleBoard(tree_.Path(), tools::SampleBoardSetup{});
    tools::WriteDoorSys(board_, 1, tools::SampleCaller{});
    tools::RemoveTree(board_.DisplayDir(0));
  }

  std::string File(const std::string& name) const { return board_.NodeDir(1) + "/" + name; }

  // The program in the node's directory; its process number goes into
  // pid.txt (the shell becomes the program).
  std::string ProgramLine(const std::string& fakeTime = "") const {
    std::string program = "env -u NO_COLOR WCNODEID=1 ASAN_OPTIONS=verify_asan_link_order=0 ";
    if (!fakeTime.empty()) {
      program += "LD_PRELOAD=" + ShellQuote(test_support::FaketimeLibrary()) +
                 " FAKETIME=" + ShellQuote(fakeTime) + " ";
    }
    program += ShellQuote(VISITLOG_BINARY) + " TODAY";
    return "sh -c " + ShellQuote("echo $$ > pid.txt; exec " + program);
  }

  // A pane that records the settings, runs `run`, records the settings and
  // the exit status again.
  std::string PaneCommand(const std::string& run) const {
    return "cd " + ShellQuote(board_.NodeDir(1)) + " && stty -a > before.txt; " + run +
           "; echo $? > status.txt; stty -a > after.txt; echo ended > ended.txt; exec sleep 600";
  }

  static std::string SettingsOf(const TmuxPane& pane) { return pane.TerminalSettings(); }

  static bool TerminalTaken(const TmuxPane& pane) {
    std::string settings = SettingsOf(pane);
    return settings.find("-icanon") != std::string::npos &&
           settings.find("-echo ") != std::string::npos && pane.Display("#{cursor_flag}") == "0" &&
           pane.Display("#{wrap_flag}") == "0";
  }

  static void ExpectCursorModesBack(const TmuxPane& pane) {
    EXPECT_EQ(pane.Display("#{cursor_flag}"), "1") << "cursor shown";
    EXPECT_EQ(pane.Display("#{wrap_flag}"), "1") << "autowrap on";
  }

  int ProgramPid() const {
    std::string text;
    WaitUntil(
        [&] {
          text = tools::FileExists(File("pid.txt")) ? tools::ReadFileBytes(File("pid.txt")) : "";
          return !text.empty() && text.back() == '\n';
        },
        10);
    return text.empty() ? -1 : std::stoi(text);
  }

  bool WaitForEnd() const {
    return WaitUntil([&] { return tools::FileExists(File("ended.txt")); }, 20);
  }

  tools::TempTree tree_;
  tools::SampleBoard board_;
};

TEST_F(TerminalSignalsTest, EndingSignalsLeaveTheTerminalAsItWas) {
  const struct {
    int Number;
    const char* Name;
  } signals[] = {{SIGQUIT, "SIGQUIT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"},
                 {SIGINT, "SIGINT"},   {SIGUSR1, "SIGUSR1"}, {SIGALRM, "SIGALRM"}};
  for (const auto& sig : signals) {
    SCOPED_TRACE(sig.Name);
    for (const char* name : {"pid.txt", "ended.txt", "before.txt", "after.txt", "status.txt"}) {
      std::remove(File(name).c_str());
    }
    TmuxPane pane(PaneCommand(ProgramLine()));
    ASSERT_TRUE(pane.WaitForText(kReport, 10)) << pane.Capture();
    const int pid = ProgramPid();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitUntil([&] { return TerminalTaken(pane); }, 5)) << SettingsOf(pane);
    ASSERT_EQ(kill(pid, sig.Number), 0);
    ASSERT_TRUE(WaitForEnd());
    // Ended by the signal, as the shell sees it.
    EXPECT_EQ(tools::ReadFileBytes(File("status.txt")), std::to_string(128 + sig.Number) + "\n");
    EXPECT_EQ(tools::ReadFileBytes(File("after.txt")), tools::ReadFileBytes(File("before.txt")));
    ExpectCursorModesBack(pane);
  }
}

TEST_F(TerminalSignalsTest, CtrlZGivesTheTerminalBackAndFgTakesItAgain) {
  // An interactive shell with job control and without line editing, so the
  // shell itself leaves the terminal's settings alone.
  TmuxPane pane("cd " + ShellQuote(board_.NodeDir(1)) + " && PS1='ready> ' exec sh -i");
  ASSERT_TRUE(pane.WaitForText("ready>", 10)) << pane.Capture();
  const std::string before = SettingsOf(pane);
  pane.SendKeys({ProgramLine(), "Enter"});
  ASSERT_TRUE(pane.WaitForText(kReport, 10)) << pane.Capture();
  const int pid = ProgramPid();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitUntil([&] { return TerminalTaken(pane); }, 5)) << SettingsOf(pane);

  pane.SendKeys({"C-z"});
  ASSERT_TRUE(pane.WaitForText("Stopped", 5)) << pane.Capture();
  EXPECT_EQ(SettingsOf(pane), before);
  ExpectCursorModesBack(pane);

  pane.SendKeys({"fg", "Enter"});
  EXPECT_TRUE(WaitUntil([&] { return TerminalTaken(pane); }, 5)) << SettingsOf(pane);
  // The screen is painted again at the next flush: the report's pause
  // ends with the screen cleared.
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_TRUE(WaitUntil([&] { return SettingsOf(pane) == before; }, 10)) << SettingsOf(pane);
  ExpectCursorModesBack(pane);
}

TEST_F(TerminalSignalsTest, FileSizeLimitIsAReportNotADeath) {
  // Today's store of 40 callers fits under the limit (7 blocks of 512
  // bytes); the display file of 41 callers does not.
  tools::MakeDirectories(board_.DisplayDir(0));
  std::vector<tools::SampleRecord> records(40);
  for (tools::SampleRecord& r : records) r.UserName = "Earlier Caller";
  tools::WriteFileBytes(board_.StorePath(),
                        tools::StoreBytes(tools::DayKeyOf(2026, 12, 22), records));
  // Fifty times fast: the report's pause takes a fifth of a second.
  TmuxPane pane(PaneCommand("(ulimit -f 7; " + ProgramLine("@2026-12-22 14:32:00 x50") + ")"));
  ASSERT_TRUE(WaitForEnd()) << pane.Capture();
  EXPECT_EQ(tools::ReadFileBytes(File("status.txt")), "0\n");
  EXPECT_EQ(tools::ReadFileBytes(File("after.txt")), tools::ReadFileBytes(File("before.txt")));
  ExpectCursorModesBack(pane);
  // The report was on the screen before it was cleared at the end; the
  // caller is in the store.
  std::string store = tools::ReadFileBytes(board_.StorePath());
  EXPECT_EQ(store.size(), 12u + 77u * 41u);
}

}  // namespace
}  // namespace visitlog
