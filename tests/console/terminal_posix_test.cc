// Whole runs in a real terminal: tmux runs the program in an 80 x 25 pane,
// keys are typed with send-keys and the screen is read back. After every
// ending the pane's terminal must be sane again (echo and line editing on,
// cursor shown). The full screen is the terminal's alternate screen: after
// it the pane shows what it showed before, with what is meant to stay (the
// halt message, the lines on standard error) below.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos_file.h"
#include "sample_board.h"
#include "support/pane_run_test.h"
#include "support/run_binary.h"
#include "support/tmux_pane.h"
#include "temp_tree.h"

namespace visitlog {
namespace {

using test_support::ShellQuote;
using test_support::TmuxPane;
using Clock = std::chrono::steady_clock;

class TerminalTest : public test_support::PaneRunTest {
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
  // The halt's cleared screen was the alternate one: the error stays
  // visible above the halt message.
  std::vector<std::string> rows = Rows(pane.Capture());
  EXPECT_EQ(rows[0], kBanner);
  EXPECT_EQ(rows[2], "COMMAND LINE: LIST /B -D");
  EXPECT_EQ(rows[3], ">> Switch /B and /D cannot appear both <<");
  EXPECT_EQ(rows[4], "Execution halted...");
  for (int row = 5; row < 25; ++row) EXPECT_EQ(rows[row], "") << row;
  ExpectSaneTerminal(pane);
}

TEST_F(TerminalTest, QuietRunLeavesTheBannerAndTheFinishedQuietLine) {
  tools::SampleBoard board = MakeBoard();
  // On the call's own clock, so the caller is recorded and nothing is added.
  TmuxPane pane(Command(board.NodeDir(1), {"TODAY", "-q"}, "@2026-12-22 14:32:00"));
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
  ASSERT_EQ(OpenDosFile(board.StorePath(), ShareMode::ReadWriteDenyWrite, holder.get()).Number, 0);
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

  ExpectOpeningScreen(rows, coloured);
  // The background in light grey on black.
  EXPECT_NE(coloured.find("\x1b[37m\x1b[40m\u2591"), std::string::npos);

  ASSERT_TRUE(WaitForEnd(20));
  rows = Rows(pane.Capture());
  EXPECT_EQ(rows[0], kBanner);
  EXPECT_EQ(rows[1], "Execution halted...");
  for (int row = 2; row < 25; ++row) EXPECT_EQ(rows[row], "") << row;
  EXPECT_EQ(tools::ReadFileBytes(display), "yesterday's list\r\n");
  ExpectSaneTerminal(pane);
}

TEST_F(TerminalTest, NormalEndGivesBackTheEarlierScreenInTheTerminalsColours) {
  tools::SampleBoard board = MakeBoard();
  // The pane shows something of the sysop's before the run, in colour.
  const std::string earlier =
      "printf 'earlier work\\n\\033[1;31mred words\\033[0m\\n'; sleep 0.3; ";
  TmuxPane pane(earlier + Command(board.NodeDir(1), {"TODAY"}, "@2026-12-22 14:32:00"));
  ASSERT_TRUE(pane.WaitForText("red words", 10));
  ASSERT_TRUE(WaitForEnd(20));
  std::vector<std::string> rows = Rows(pane.Capture());
  EXPECT_EQ(rows[0], "earlier work");
  EXPECT_EQ(rows[1], "red words");
  EXPECT_EQ(rows[2], kBanner);
  for (int row = 3; row < 25; ++row) EXPECT_EQ(rows[row], "") << row;
  EXPECT_EQ(pane.Display("#{cursor_x},#{cursor_y}"), "0,3");
  EXPECT_EQ(pane.Display("#{alternate_on}"), "0");
  // Only the sysop's own red is coloured: the banner and every cell below
  // are in the terminal's default colours, not painted white on black.
  std::string coloured = pane.Capture(true);
  EXPECT_NE(coloured.find("red words"), std::string::npos);
  size_t banner = coloured.find("VISITLOG version");
  ASSERT_NE(banner, std::string::npos) << coloured;
  EXPECT_EQ(coloured.find("\x1b[3", banner), std::string::npos) << coloured.substr(banner);
  EXPECT_EQ(coloured.find("\x1b[4", banner), std::string::npos) << coloured.substr(banner);
  EXPECT_TRUE(tools::FileExists(board.DisplayDir(0) + "/TODAY.BBS"));
  ExpectSaneTerminal(pane);
}

TEST_F(TerminalTest, MessagesOfAnIncompleteRunStayVisible) {
  struct Case {
    std::string Name;
    std::string FakeTime;
    std::string Env;
    char Drive;
    std::string Expected;  // on the pane after the run
  };
  const std::vector<Case> cases = {
      {"stale DOOR.SYS", "@2026-12-22 14:40:00", "", 0,
       "visitlog: caller John Doe not recorded: DOOR.SYS gives the log-off time 14:31, more"},
      {"unmapped drive", "@2026-12-22 14:34:00 x50", "", 'C', "set VISITLOG_DRIVE_C to the host"},
      {"report", "@2026-12-22 14:34:00 x50", "", 0,
       "visitlog: >> Line 10130 , error 76 on accessing TODAY.BBS << (host path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    tools::TempTree tree;
    tools::SampleBoardSetup setup;
    setup.DriveLetter = c.Drive;
    tools::SampleBoard board = tools::BuildSampleBoard(tree.Path(), setup);
    tools::WriteDoorSys(board, 1, tools::SampleCaller{});
    if (c.Name == "report") tools::RemoveTree(board.DisplayDir(0));
    TmuxPane pane(Command(board.NodeDir(1), {"TODAY"}, c.FakeTime, c.Env));
    ASSERT_TRUE(WaitForEnd(20));
    // Joined rows: a long message wraps on the 80-column pane.
    std::string screen;
    for (const std::string& row : Rows(pane.Capture())) screen += row;
    EXPECT_NE(screen.find(c.Expected), std::string::npos) << pane.Capture();
    EXPECT_EQ(pane.Display("#{alternate_on}"), "0");
    ExpectSaneTerminal(pane);
  }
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
  std::vector<std::string> rows = Rows(pane.Capture());
  EXPECT_EQ(pane.Capture().find("Execution halted"), std::string::npos);
  // The report's screen was the alternate one; its summary stays below the banner.
  EXPECT_EQ(rows[0], kBanner);
  EXPECT_EQ(rows[1].substr(0, 60), "visitlog: >> Line 10130 , error 76 on accessing TODAY.BBS <<");
  ExpectSaneTerminal(pane);
}

// ESC after the caller was stored keeps DOOR.SYS, even under -k; the sysop
// runs the door again, and that run finds the call in the store and adds
// nothing. Another node holds the display file, so the run is retrying its
// creation, the caller already appended, when ESC is typed; it halts at the
// step's end.
TEST_F(TerminalTest, EscAfterTheCallerWasStoredThenARetryStoresTheCallOnce) {
  tools::SampleBoard board = MakeBoard();
  const std::string display = board.DisplayDir(0) + "/TODAY.BBS";
  tools::WriteFileBytes(display, "yesterday's list\r\n");
  auto holder = std::make_unique<DosFile>();
  ASSERT_EQ(OpenDosFile(display, ShareMode::ReadWriteDenyWrite, holder.get()).Number, 0);
  TmuxPane pane(Command(board.NodeDir(1), {"TODAY", "-k"}, "@2026-12-22 14:32:00"));
  ASSERT_TRUE(pane.WaitForText("Scanning Callers", 10)) << pane.Capture();
  pane.SendKeys({"Escape"});
  // Past the first second of the run (the ESC check's first turn), well
  // within the few seconds the display file's creation keeps trying.
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));
  holder.reset();
  ASSERT_TRUE(WaitForEnd(20));
  std::vector<std::string> rows = Rows(pane.Capture());
  EXPECT_EQ(rows[1], "Execution halted...");
  const std::string doorSys = board.NodeDir(1) + "/DOOR.SYS";
  EXPECT_TRUE(tools::FileExists(doorSys)) << "a halted run keeps DOOR.SYS under -k";
  int32_t dayKey = 0;
  int32_t count = 0;
  std::vector<tools::SampleRecord> stored =
      tools::ParseStoreRecords(tools::ReadFileBytes(board.StorePath()), &dayKey, &count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(stored[0].UserName.substr(0, 8), "John Doe");

  test_support::RunSetup retry;
  retry.Arguments = {"TODAY", "-k"};
  retry.Directory = board.NodeDir(1);
  retry.Environment["WCNODEID"] = "1";
  retry.FakeTime = "@2026-12-22 14:33:00";
  test_support::RunResult result = test_support::RunVisitlog(retry);
  EXPECT_EQ(result.Out.find(">> "), std::string::npos) << result.Out;
  EXPECT_NE(result.Err.find("visitlog: caller John Doe already recorded: "), std::string::npos)
      << result.Err;
  tools::ParseStoreRecords(tools::ReadFileBytes(board.StorePath()), &dayKey, &count);
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(tools::FileExists(doorSys));
  EXPECT_NE(tools::ReadFileBytes(display).find("John Doe"), std::string::npos);
  ExpectSaneTerminal(pane);
}

// Every frame sent during the listing shows "Reading" and "Last processed"
// as they were written together: the same caller whenever that caller was
// listed, else the last caller listed before it. Every fourth caller is a
// local log-on, which the listing leaves out. At twenty times the speed the
// screen is sent 400 frames a second, so the pane is caught at many of them.
TEST_F(TerminalTest, FramesShowReadingAndLastProcessedOfTheSameCaller) {
  tools::SampleBoard board = MakeBoard();
  constexpr int kRecords = 300000;
  std::vector<tools::SampleRecord> records(kRecords);
  for (int k = 1; k <= kRecords; ++k) {
    tools::SampleRecord& r = records[static_cast<size_t>(k - 1)];
    std::string number = std::to_string(k);
    r.UserName = "CALLER " + std::string(7 - number.size(), '0') + number;
    r.Speed = k % 4 == 0 ? 0 : 14400;
  }
  tools::WriteFileBytes(board.StorePath(),
                        tools::StoreBytes(tools::DayKeyOf(2026, 12, 22), records));
  records.clear();
  // The caller number on a value row, or 0 when the row shows no caller.
  auto numberOn = [](const std::string& row, const std::string& label) {
    const std::string marker = label + "CALLER ";
    size_t at = row.find(marker);
    if (at == std::string::npos) return 0;
    return std::atoi(row.substr(at + marker.size(), 7).c_str());
  };
  // The frames are caught by chance: on a busy machine a run can pass
  // between two looks at the pane, so it is run again, ten times at most,
  // until two frames are caught. Every frame caught is checked.
  int frames = 0;
  for (int run = 0; run < 10 && frames < 2; ++run) {
    std::remove((board.NodeDir(1) + "/ended.txt").c_str());
    TmuxPane pane(Command(board.NodeDir(1), {"TODAY"}, "@2026-12-22 14:34:00 x20"));
    auto end = Clock::now() + std::chrono::seconds(30);
    while (!tools::FileExists(dir_ + "/ended.txt") && Clock::now() < end) {
      std::vector<std::string> rows = Rows(pane.Capture());
      if (rows.size() < 13) continue;
      const int reading = numberOn(rows[11], "Reading       : ");
      const int last = numberOn(rows[12], "Last processed: ");
      if (reading == 0 || last == 0) continue;
      ++frames;
      const int listed = reading % 4 != 0 ? reading : reading - 1;
      EXPECT_EQ(last, listed) << "Reading " << reading;
    }
    ASSERT_TRUE(WaitForEnd(20));
    ExpectSaneTerminal(pane);
  }
  EXPECT_GE(frames, 2) << "too few frames caught to tell, in ten runs";
}

// The quiet line's propeller turns while a long store is listed: each frame
// the terminal is sent shows the next character of "─\\|/", so the pane,
// read again and again during the listing, shows at least three of them. At
// twenty times the speed the terminal is sent 400 frames a second; three
// readers at uneven moments catch it at unrelated places of the turn. A
// busy machine may read the pane too seldom in one listing to tell, so the
// run is repeated, at most three times, until the readings tell.
TEST_F(TerminalTest, QuietLinesPropellerTurnsDuringALongListing) {
  tools::SampleBoard board = MakeBoard();
  // A million calls of one caller: a listing long enough to be read often.
  constexpr int kRecords = 1000000;
  tools::SampleRecord caller;
  caller.UserName = "CALLER";
  const std::string record = tools::StoreRecordBytes(caller);
  std::string store = tools::StoreHeaderBytes({"3.30", tools::DayKeyOf(2026, 12, 22), kRecords});
  store.reserve(store.size() + record.size() * kRecords);
  for (int k = 0; k < kRecords; ++k) store += record;
  tools::WriteFileBytes(board.StorePath(), store);
  store.clear();
  store.shrink_to_fit();
  const std::string quietLine = "Quiet Mode -- Processing Callers, Please wait! ... (";
  std::mutex mutex;
  std::map<std::string, int> seen;  // what stood between the parentheses, how often
  auto turned = [&] {
    int glyphs = 0;
    for (const char* glyph : {"\u2500", "\\", "|", "/"}) glyphs += seen.count(glyph) ? 1 : 0;
    return glyphs >= 3;
  };
  for (int attempt = 1; attempt <= 3 && !turned(); ++attempt) {
    SCOPED_TRACE("run " + std::to_string(attempt));
    std::remove((board.NodeDir(1) + "/ended.txt").c_str());
    TmuxPane pane(Command(board.NodeDir(1), {"TODAY", "-q"}, "@2026-12-22 14:34:00 x20"));
    auto read = [&](int reader) {
      std::minstd_rand pause(static_cast<unsigned>(attempt * 10 + reader));
      auto end = Clock::now() + std::chrono::seconds(30);
      while (!tools::FileExists(dir_ + "/ended.txt") && Clock::now() < end) {
        for (const std::string& row : Rows(pane.Capture())) {
          const size_t at = row.find(quietLine);
          if (at == std::string::npos) continue;
          const size_t from = at + quietLine.size();
          const size_t close = row.find(')', from);
          if (close == std::string::npos || close == from) continue;
          std::lock_guard<std::mutex> lock(mutex);
          ++seen[row.substr(from, close - from)];
        }
        std::this_thread::sleep_for(std::chrono::microseconds(pause() % 7000));
      }
    };
    std::vector<std::thread> readers;
    for (int reader = 0; reader < 3; ++reader) readers.emplace_back(read, reader);
    for (std::thread& reader : readers) reader.join();
    ASSERT_TRUE(WaitForEnd(20));
    std::vector<std::string> rows = Rows(pane.Capture());
    EXPECT_EQ(rows[1], quietLine + "*)");
    ExpectSaneTerminal(pane);
  }
  seen.erase("*");
  seen.erase(" ");
  std::string shown;
  for (const auto& [glyph, times] : seen) {
    shown += glyph + " " + std::to_string(times) + " times; ";
    EXPECT_TRUE(glyph == "\u2500" || glyph == "\\" || glyph == "|" || glyph == "/") << glyph;
  }
  EXPECT_GE(seen.size(), 3u) << "the propeller showed only " << shown;
}

}  // namespace
}  // namespace visitlog
