// bbsview paging in a real terminal: tmux runs it in an 80 x 25 pane, the
// test types the reader's keys and reads the screen and the terminal's
// settings back.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/pane_run_test.h"
#include "support/tmux_pane.h"
#include "temp_tree.h"

namespace visitlog {
namespace {

using test_support::ShellQuote;
using test_support::TmuxPane;

class BbsviewPaneTest : public test_support::PaneRunTest {
 protected:
  void SetUp() override {
    if (!test_support::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    dir_ = tree_.Path();
    std::string bbs;
    for (int line = 1; line <= 60; ++line) {
      bbs += "line " + std::string(line < 10 ? "0" : "") + std::to_string(line) + "\r\n";
    }
    tools::WriteFileBytes(dir_ + "/LONG.BBS", bbs);
  }

  // bbsview on LONG.BBS in the pane, then its status, the terminal's
  // settings and the marker that it has ended.
  std::string Command() const {
    return "trap : INT; cd " + ShellQuote(dir_) + " && env -u NO_COLOR " +
           ShellQuote(std::string(VISITLOG_BINARY_DIR) + "/bbsview") +
           " LONG.BBS; echo $? > status.txt; stty -a > stty.txt; echo ended > ended.txt; " +
           "echo after; exec sleep 600";
  }

  std::string Status() const { return tools::ReadFileBytes(dir_ + "/status.txt"); }

  // The pane's terminal settings once they hold `setting`, or as they stand
  // after a few seconds (the prompt shows just before the keys are taken).
  static std::string SettingsOnceThey(const TmuxPane& pane, const std::string& setting) {
    std::string settings;
    for (int look = 0; look < 250; ++look) {
      settings = pane.TerminalSettings();
      if (settings.find(setting) != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return settings;
  }
};

TEST_F(BbsviewPaneTest, PagesWithAnyKeyAndWaitsWithTheTerminalInKeyMode) {
  TmuxPane pane(Command());
  ASSERT_TRUE(pane.WaitForText("-- more --", 10)) << pane.Capture();
  std::vector<std::string> rows = Rows(pane.Capture());
  EXPECT_EQ(rows[0], "line 01");
  EXPECT_EQ(rows[23], "line 24");
  EXPECT_EQ(rows[24], "-- more --");
  // Waiting: one key at a time, unechoed, Ctrl-C a key.
  const std::string waiting = SettingsOnceThey(pane, "-icanon");
  for (const char* setting : {"-icanon", "-echo ", "-isig"}) {
    EXPECT_NE(waiting.find(setting), std::string::npos) << setting << "\n" << waiting;
  }

  pane.SendKeys({"Space"});
  ASSERT_TRUE(pane.WaitForText("line 48", 10)) << pane.Capture();
  ASSERT_TRUE(pane.WaitForText("-- more --", 5)) << pane.Capture();
  EXPECT_EQ(pane.Capture().find("line 49"), std::string::npos) << pane.Capture();

  // A cursor key is one key, as any other: it turns the page, and none of
  // its sequence is left for the shell.
  pane.SendKeys({"Up"});
  ASSERT_TRUE(WaitForEnd(10)) << pane.Capture();
  ASSERT_TRUE(pane.WaitForText("after", 5)) << pane.Capture();
  EXPECT_EQ(Status(), "0\n");
  const std::string screen = pane.Capture();
  EXPECT_NE(screen.find("line 60"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("[A"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("-- more --"), std::string::npos) << "the prompt is erased\n" << screen;
  ExpectSaneTerminal(pane);
}

// Every key a terminal sends as a sequence (cursor, page, function keys)
// turns the page as any key does, and none of its bytes reach the shell.
TEST_F(BbsviewPaneTest, KeysSentAsSequencesTurnThePageAndLeaveNothing) {
  for (const char* key : {"Down", "Right", "PageDown", "Home", "Delete", "F1", "F12"}) {
    std::filesystem::remove(dir_ + "/ended.txt");
    TmuxPane pane(Command());
    ASSERT_TRUE(pane.WaitForText("-- more --", 10)) << key << "\n" << pane.Capture();
    SettingsOnceThey(pane, "-icanon");
    pane.SendKeys({key});
    ASSERT_TRUE(pane.WaitForText("line 48", 10)) << key << "\n" << pane.Capture();
    pane.SendKeys({key});
    ASSERT_TRUE(WaitForEnd(10)) << key << "\n" << pane.Capture();
    ASSERT_TRUE(pane.WaitForText("after", 5)) << key << "\n" << pane.Capture();
    EXPECT_EQ(Status(), "0\n") << key;
    const std::string screen = pane.Capture();
    EXPECT_NE(screen.find("line 60"), std::string::npos) << key << "\n" << screen;
    // Nothing typed at the shell after the program: the line below "after" is empty.
    const std::vector<std::string> rows = Rows(screen);
    size_t after = 0;
    while (after < rows.size() && rows[after] != "after") ++after;
    ASSERT_LT(after, rows.size()) << screen;
    for (size_t row = after + 1; row < rows.size(); ++row) {
      EXPECT_EQ(rows[row], "") << key << ": row " << row << "\n" << screen;
    }
    ExpectSaneTerminal(pane);
  }
}

TEST_F(BbsviewPaneTest, QEscAndCtrlCAtAPromptStop) {
  for (const char* key : {"q", "Q", "Escape", "C-c"}) {
    std::filesystem::remove(dir_ + "/ended.txt");
    TmuxPane pane(Command());
    ASSERT_TRUE(pane.WaitForText("-- more --", 10)) << key << "\n" << pane.Capture();
    pane.SendKeys({key});
    ASSERT_TRUE(WaitForEnd(10)) << key << "\n" << pane.Capture();
    EXPECT_EQ(Status(), "0\n") << key;
    EXPECT_EQ(pane.Capture().find("line 30"), std::string::npos) << key;
    ExpectSaneTerminal(pane);
  }
}

}  // namespace
}  // namespace visitlog
