// The Windows viewer on its console in a real terminal: tmux runs
// bbsview.exe under Wine in an 80 x 25 pane, and Wine's console draws the
// Win32 console on the terminal, so the pages, their glyphs and colours,
// the prompts and the keys can be seen as a sysop sees them.
//
// The viewer is run by VISITLOG_WINDOWS_VIEWER, a Wine loader and the
// program ("/usr/lib/wine/wine64 build-win64/bbsview.exe"), with Wine's
// prefix in WINEPREFIX; scripts/checks/wine_console.sh sets both and runs
// this test binary. Without it the tests say so and do not run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "sample_history.h"
#include "support/pane_run_test.h"
#include "support/tmux_pane.h"
#include "temp_tree.h"

namespace visitlog {
namespace {

using test_support::ShellQuote;
using test_support::TmuxPane;

constexpr double kWineStartSeconds = 90;

std::vector<std::string> ViewerCommand() {
  std::vector<std::string> words;
  const char* text = std::getenv("VISITLOG_WINDOWS_VIEWER");
  std::istringstream in(text != nullptr ? text : "");
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string Golden(const std::string& name) {
  return (std::filesystem::path(__FILE__).parent_path() / "golden" / name).string();
}

class WineViewerTest : public test_support::PaneRunTest {
 protected:
  void SetUp() override {
    if (ViewerCommand().size() < 2) {
      GTEST_SKIP() << "VISITLOG_WINDOWS_VIEWER is not set: scripts/checks/wine_console.sh runs "
                      "these with the Windows build";
    }
    for (const std::string& word : ViewerCommand()) ASSERT_TRUE(tools::FileExists(word)) << word;
    ASSERT_TRUE(test_support::TmuxAvailable());
    dir_ = tree_.Path();
  }

  // The viewer on `file` in the pane, then its status, the terminal's
  // settings and the marker that it has ended.
  std::string Command(const std::string& file) { return Command(std::vector<std::string>{file}); }
  std::string Command(const std::vector<std::string>& arguments) {
    std::string line = "trap : INT; cd " + ShellQuote(dir_) + " && env -u NO_COLOR WINEDEBUG=-all";
    for (const std::string& word : ViewerCommand()) line += " " + ShellQuote(word);
    for (const std::string& word : arguments) line += " " + ShellQuote(word);
    line +=
        "; echo $? > status.txt; stty -a > stty.txt; echo ended > ended.txt; echo after; exec "
        "sleep 600";
    return line;
  }

  // The first screen of the text golden: the lines between the markers.
  static std::vector<std::string> FirstScreenOfTheGolden() {
    std::istringstream in(tools::ReadFileBytes(Golden("sample_bulletin.txt")));
    std::vector<std::string> lines;
    std::string line;
    std::getline(in, line);  // -- clear screen --
    while (std::getline(in, line) && line != "-- pause --") {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
};

TEST_F(WineViewerTest, ShowsTheBulletinInItsGlyphsAndColoursAndWaitsAtThePause) {
  TmuxPane pane(Command(Golden("sample_bulletin.bbs")));
  ASSERT_TRUE(pane.WaitForText("-- pause --", kWineStartSeconds)) << pane.Capture();
  std::vector<std::string> rows = Rows(pane.Capture());
  // The text form's first screen, glyph for glyph, from the top: @CLS@
  // cleared the console first.
  const std::vector<std::string> expected = FirstScreenOfTheGolden();
  ASSERT_GE(expected.size(), 5u);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(rows[i], expected[i]) << "row " << i;
  EXPECT_EQ(rows[expected.size()], "-- pause --");
  // The board's colours as the console's: the frame bright green on blue,
  // the title bright white on green, the dropped carrier bright red; the
  // prompt in reverse video.
  const std::string coloured = pane.Capture(true);
  EXPECT_NE(coloured.find("\x1b[92m\x1b[44m\u250c"), std::string::npos) << coloured;
  EXPECT_NE(coloured.find("\x1b[97m\x1b[42m Sample Board"), std::string::npos);
  EXPECT_NE(coloured.find("\x1b[91m\u00abDROPPED CARRIER\u00bb"), std::string::npos);
  EXPECT_NE(coloured.find("\x1b[30m\x1b[47m-- pause --"), std::string::npos);
  EXPECT_FALSE(tools::FileExists(dir_ + "/ended.txt")) << "waits for a key";

  // A key goes on: the second screen, then the end.
  pane.SendKeys({"x"});
  ASSERT_TRUE(WaitForEnd(20)) << pane.Capture();
  ASSERT_TRUE(pane.WaitForText("after", 5)) << pane.Capture();
  rows = Rows(pane.Capture());
  EXPECT_EQ(tools::ReadFileBytes(dir_ + "/status.txt"), "0\n");
  EXPECT_NE(pane.Capture().find(" Second screen"), std::string::npos) << pane.Capture();
  EXPECT_EQ(pane.Capture().find("-- pause --"), std::string::npos) << "the prompt is erased";
  // What the shell writes afterwards is in the terminal's own colours.
  const std::string after = pane.Capture(true);
  const size_t at = after.find("after");
  ASSERT_NE(at, std::string::npos);
  const size_t lineStart = after.rfind('\n', at) + 1;
  std::string codes = after.substr(lineStart, at - lineStart);
  for (const char* reset : {"\x1b[0m", "\x1b[39m", "\x1b[49m"}) {
    for (size_t found; (found = codes.find(reset)) != std::string::npos;) {
      codes.erase(found, std::string(reset).size());
    }
  }
  EXPECT_EQ(codes, "") << "colours before the shell's line";
  ExpectSaneTerminal(pane);
}

TEST_F(WineViewerTest, PagesALongFileAndStopsAtQ) {
  std::string bbs;
  for (int line = 1; line <= 60; ++line) {
    bbs += "line " + std::string(line < 10 ? "0" : "") + std::to_string(line) + "\r\n";
  }
  tools::WriteFileBytes(dir_ + "/LONG.BBS", bbs);
  TmuxPane pane(Command(dir_ + "/LONG.BBS"));
  ASSERT_TRUE(pane.WaitForText("-- more --", kWineStartSeconds)) << pane.Capture();
  std::vector<std::string> rows = Rows(pane.Capture());
  EXPECT_EQ(rows[0], "line 01");
  EXPECT_EQ(rows[23], "line 24");
  EXPECT_EQ(rows[24], "-- more --");
  pane.SendKeys({"Space"});
  ASSERT_TRUE(pane.WaitForText("line 48", 20)) << pane.Capture();
  ASSERT_TRUE(pane.WaitForText("-- more --", 5)) << pane.Capture();
  EXPECT_EQ(pane.Capture().find("line 49"), std::string::npos) << pane.Capture();
  pane.SendKeys({"q"});
  ASSERT_TRUE(WaitForEnd(20)) << pane.Capture();
  EXPECT_EQ(tools::ReadFileBytes(dir_ + "/status.txt"), "0\n");
  EXPECT_EQ(pane.Capture().find("line 49"), std::string::npos) << "q stops";
  ExpectSaneTerminal(pane);
}

// The cursor and page keys do what --help says of every key: each shows
// the next page (Up too, there is no scrolling back), and nothing of them
// is left for the shell.
TEST_F(WineViewerTest, CursorAndPageKeysShowTheNextPage) {
  std::string bbs;
  for (int line = 1; line <= 60; ++line) {
    bbs += "line " + std::string(line < 10 ? "0" : "") + std::to_string(line) + "\r\n";
  }
  tools::WriteFileBytes(dir_ + "/LONG.BBS", bbs);
  for (const char* key : {"Up", "Down", "PageDown"}) {
    std::filesystem::remove(dir_ + "/ended.txt");
    TmuxPane pane(Command(dir_ + "/LONG.BBS"));
    ASSERT_TRUE(pane.WaitForText("-- more --", kWineStartSeconds)) << key << "\n" << pane.Capture();
    pane.SendKeys({key});
    ASSERT_TRUE(pane.WaitForText("line 48", 20)) << key << "\n" << pane.Capture();
    ASSERT_TRUE(pane.WaitForText("-- more --", 5)) << key << "\n" << pane.Capture();
    pane.SendKeys({key});
    ASSERT_TRUE(WaitForEnd(20)) << key << "\n" << pane.Capture();
    ASSERT_TRUE(pane.WaitForText("after", 5)) << key << "\n" << pane.Capture();
    EXPECT_EQ(tools::ReadFileBytes(dir_ + "/status.txt"), "0\n") << key;
    const std::string screen = pane.Capture();
    EXPECT_NE(screen.find("line 60"), std::string::npos) << key << "\n" << screen;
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

TEST_F(WineViewerTest, EscAndCtrlCAtAPromptStopAsQDoes) {
  std::string bbs;
  for (int line = 1; line <= 60; ++line) bbs += "line " + std::to_string(line) + "\r\n";
  tools::WriteFileBytes(dir_ + "/LONG.BBS", bbs);
  for (const char* key : {"Escape", "C-c"}) {
    std::filesystem::remove(dir_ + "/ended.txt");
    TmuxPane pane(Command(dir_ + "/LONG.BBS"));
    ASSERT_TRUE(pane.WaitForText("-- more --", kWineStartSeconds)) << pane.Capture();
    pane.SendKeys({key});
    ASSERT_TRUE(WaitForEnd(20)) << key << "\n" << pane.Capture();
    EXPECT_EQ(tools::ReadFileBytes(dir_ + "/status.txt"), "0\n") << key;
    EXPECT_EQ(pane.Capture().find("line 30"), std::string::npos) << key;
    ExpectSaneTerminal(pane);
  }
}

// The call history of a kept month in the console: the framed title, a
// line per day with its figures and its bar of blocks in the board's green,
// a page at a time.
TEST_F(WineViewerTest, ShowsTheHistoryPageWithItsBarsAPageAtATime) {
  tools::WriteSampleArchive(dir_ + "/ARCHIVE", tools::SampleMonth(2026, 12));
  TmuxPane pane(Command({"--history", "ARCHIVE", "--from", "2026-12-01", "--to", "2026-12-31"}));
  ASSERT_TRUE(pane.WaitForText("-- more --", kWineStartSeconds)) << pane.Capture();
  std::vector<std::string> rows = Rows(pane.Capture());
  ASSERT_GE(rows.size(), 25u);
  EXPECT_EQ(rows[0].rfind("\u250c\u2500", 0), 0u) << rows[0];
  EXPECT_NE(rows[0].find(" Calls "), std::string::npos) << rows[0];
  EXPECT_EQ(rows[1].rfind("\u2502 2026-12-01 to 2026-12-31: 31 days, 30 kept", 0), 0u) << rows[1];
  EXPECT_EQ(rows[3].rfind(" Day            Calls Minutes Average Dropped Callers", 0), 0u)
      << rows[3];
  EXPECT_EQ(rows[4].rfind(" Tue 2026-12-01 ", 0), 0u) << rows[4];
  EXPECT_NE(rows[4].find("\u2588\u2588"), std::string::npos) << rows[4];
  EXPECT_EQ(rows[16], " Sun 2026-12-13   not kept");
  EXPECT_EQ(rows[24], "-- more --");
  const std::string coloured = pane.Capture(true);
  EXPECT_NE(coloured.find("\x1b[92m\u2588"), std::string::npos) << coloured;
  EXPECT_NE(coloured.find("\x1b[30m\x1b[46m Day "), std::string::npos) << coloured;
  pane.SendKeys({"Space"});
  ASSERT_TRUE(pane.WaitForText("All days", 20)) << pane.Capture();
  pane.SendKeys({"q"});
  ASSERT_TRUE(WaitForEnd(20)) << pane.Capture();
  EXPECT_EQ(tools::ReadFileBytes(dir_ + "/status.txt"), "0\n");
  ExpectSaneTerminal(pane);
}

}  // namespace
}  // namespace visitlog
