// The Windows build's console in a real terminal: tmux runs visitlog.exe
// under Wine in an 80 x 25 pane, as terminal_posix_test.cc runs the Linux
// build. Wine's console draws the Win32 console on the terminal, so the
// opening screen, the quiet line, the ESC halt and Ctrl-C can be seen and
// the terminal checked afterwards.
//
// What Wine's console cannot show, and these tests therefore expect: it
// does not paint the sysop's console again when the program's screen
// buffer closes (a real console shows its earlier text again), so the last
// picture of the screen stays on the terminal above the lines written
// afterwards; and its default Ctrl-C handler ends the program with status
// 0, where Windows gives STATUS_CONTROL_C_EXIT.
//
// The Windows program is run by VISITLOG_WINDOWS_COMMAND, a Wine loader and
// the program ("/usr/lib/wine/wine64 build-win64/visitlog.exe"), with Wine's
// prefix in WINEPREFIX; scripts/checks/wine_console.sh builds the program and
// sets both and runs this test binary (visitlog_wine_tests, which ctest does
// not list). Without it the tests say so and do not run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos_file.h"
#include "sample_board.h"
#include "support/pane_run_test.h"
#include "support/run_binary.h"
#include "support/tmux_pane.h"
#include "temp_tree.h"
#include "windows_text.h"

namespace visitlog {
namespace {

using test_support::ShellQuote;
using test_support::TmuxPane;
using Clock = std::chrono::steady_clock;

// On the call's own clock (the sample caller logs off at 14:31), so the
// caller is recorded and nothing is added below the program's lines.
const std::string kCallsClock = "@2026-12-22 14:32:00";
// Wine starts slowly the first time in a prefix.
constexpr double kWineStartSeconds = 90;

// The words of VISITLOG_WINDOWS_COMMAND: the Wine loader, then the program.
std::vector<std::string> WindowsCommand() {
  std::vector<std::string> words;
  const char* text = std::getenv("VISITLOG_WINDOWS_COMMAND");
  std::istringstream in(text != nullptr ? text : "");
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The clock of the call under Wine: the library is the loader's own ($LIB),
// and only the wall clock is faked, since Wine's waits go by the
// wineserver's monotonic clock.
std::map<std::string, std::string> WineCallsClock() {
  return {{"LD_PRELOAD", "/usr/$LIB/faketime/libfaketime.so.1"},
          {"FAKETIME", kCallsClock},
          {"FAKETIME_DONT_FAKE_MONOTONIC", "1"}};
}

class WineTerminalTest : public test_support::PaneRunTest {
 protected:
  void SetUp() override {
    if (WindowsCommand().size() < 2) {
      GTEST_SKIP() << "VISITLOG_WINDOWS_COMMAND is not set: scripts/checks/wine_console.sh runs "
                      "these with the Windows build";
    }
    for (const std::string& word : WindowsCommand()) {
      ASSERT_TRUE(tools::FileExists(word)) << word;
    }
    ASSERT_TRUE(test_support::TmuxAvailable());
    ASSERT_FALSE(test_support::FaketimeLibrary().empty()) << "faketime is not installed";
  }

  // The pane's shell command: the Windows program under Wine in `dir`, then
  // its status, the terminal's settings and a marker that it has ended.
  std::string Command(const std::string& dir, const std::vector<std::string>& arguments) {
    dir_ = dir;
    // Before the program has the terminal, Ctrl-C would reach the shell
    // too: it carries on (a trap, not an ignored signal, which the program
    // would inherit).
    std::string line =
        "trap : INT; cd " + ShellQuote(dir) + " && env -u NO_COLOR WCNODEID=1 WINEDEBUG=-all";
    for (const auto& [name, value] : WineCallsClock()) line += " " + name + "=" + ShellQuote(value);
    for (const std::string& word : WindowsCommand()) line += " " + ShellQuote(word);
    for (const std::string& argument : arguments) line += " " + ShellQuote(argument);
    line += "; echo $? > " + ShellQuote(dir + "/status.txt") + "; stty -a > " +
            ShellQuote(dir + "/stty.txt") + "; echo ended > " + ShellQuote(dir + "/ended.txt") +
            "; exec sleep 600";
    return line;
  }

  // Starts node 1's run on the sample board, with yesterday's list in the
  // display file and the store held as another node updating it does
  // (`holder_`), so that the run waits with its opening screen up; returns
  // once the whole screen is drawn.
  void StartWithTheStoreHeld() {
    MakeBoard();
    tools::WriteFileBytes(DisplayPath(), "yesterday's list\r\n");
    holder_ = std::make_unique<DosFile>();
    ASSERT_EQ(OpenDosFile(board_.StorePath(), ShareMode::ReadWriteDenyWrite, holder_.get()).Number,
              0);
    pane_ = std::make_unique<TmuxPane>(Command(board_.NodeDir(1), {"TODAY"}));
    ASSERT_TRUE(pane_->WaitForText("Scanning Callers", kWineStartSeconds)) << pane_->Capture();
    // The screen is drawn in one flush; give the last rows their moment.
    ASSERT_TRUE(pane_->WaitForText("Node: 1", 5)) << pane_->Capture();
  }

  std::string DisplayPath() const { return board_.DisplayDir(0) + "/TODAY.BBS"; }

  // The opening screen, with a whole row of three-byte glyphs.
  static void ExpectWineOpeningScreen(const std::vector<std::string>& rows,
                                      const std::string& coloured) {
    ExpectOpeningScreen(rows, coloured);
    std::string shade;
    for (int i = 0; i < 80; ++i) shade += "\u2591";
    EXPECT_EQ(rows[3], shade) << "a whole row of three-byte glyphs";
  }

  std::unique_ptr<DosFile> holder_;
  std::unique_ptr<TmuxPane> pane_;
};

TEST_F(WineTerminalTest, QuietRunLeavesTheBannerAndTheFinishedQuietLine) {
  tools::SampleBoard board = MakeBoard();
  TmuxPane pane(Command(board.NodeDir(1), {"TODAY", "-q"}));
  ASSERT_TRUE(WaitForEnd(kWineStartSeconds)) << pane.Capture();
  std::vector<std::string> rows = Rows(pane.Capture());
  EXPECT_EQ(rows[0], kBanner);
  EXPECT_EQ(rows[1], "Quiet Mode -- Processing Callers, Please wait! ... (*)");
  EXPECT_EQ(rows[2], "");
  EXPECT_EQ(tools::ReadFileBytes(dir_ + "/status.txt"), "0\n");
  EXPECT_TRUE(tools::FileExists(board.DisplayDir(0) + "/TODAY.BBS"));
  ExpectSaneTerminal(pane);
}

TEST_F(WineTerminalTest, OpeningScreenThenEscHalts) {
  ASSERT_NO_FATAL_FAILURE(StartWithTheStoreHeld());
  const TmuxPane& pane = *pane_;
  const std::string display = DisplayPath();
  ExpectWineOpeningScreen(Rows(pane.Capture()), pane.Capture(true));
  EXPECT_EQ(pane.Display("#{cursor_flag}"), "0") << "hidden until the end";
  pane.SendKeys({"Escape"});
  // Held past the first second of the ESC check, within the wait test.
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));
  holder_.reset();

  ASSERT_TRUE(WaitForEnd(30)) << pane.Capture();
  std::vector<std::string> rows = Rows(pane.Capture());
  EXPECT_EQ(rows[0], "Execution halted...");
  std::string screen = pane.Capture();
  EXPECT_EQ(screen.find("Scanning Callers"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("\u2591"), std::string::npos) << "the screen was cleared";
  EXPECT_EQ(tools::ReadFileBytes(display), "yesterday's list\r\n");
  ExpectSaneTerminal(pane);
}

TEST_F(WineTerminalTest, CtrlCEndsTheRunAndGivesTheTerminalBack) {
  ASSERT_NO_FATAL_FAILURE(StartWithTheStoreHeld());
  const TmuxPane& pane = *pane_;
  const std::string display = DisplayPath();
  // While it runs the terminal takes keys one at a time without echo: a
  // cursor key and a letter leave the screen as it is.
  std::string settings = pane.TerminalSettings();
  EXPECT_NE(settings.find("-echo "), std::string::npos) << settings;
  EXPECT_NE(settings.find("-icanon"), std::string::npos) << settings;
  pane.SendKeys({"Up", "x"});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ExpectWineOpeningScreen(Rows(pane.Capture()), pane.Capture(true));
  EXPECT_EQ(pane.Capture().find("^["), std::string::npos) << pane.Capture();
  auto sent = Clock::now();
  pane.SendKeys({"C-c"});
  ASSERT_TRUE(WaitForEnd(20)) << pane.Capture();
  double seconds = std::chrono::duration<double>(Clock::now() - sent).count();
  holder_.reset();
  EXPECT_LT(seconds, 3) << "not the store's wait and its report";
  EXPECT_EQ(tools::ReadFileBytes(display), "yesterday's list\r\n") << "the run ended at once";
  ExpectSaneTerminal(pane);
}

// Into a pipe both builds write the same text, each in its host's form: the
// Windows build with CR LF line ends and in the console's code page (437
// here) on both streams and in the run log.
TEST_F(WineTerminalTest, OutputThatIsNotAConsoleIsTheLinuxBuildsTextInWindowsForm) {
  // Two boards alike, one for each build; standard output into a pipe.
  tools::SampleBoard board = MakeBoard();
  tools::TempTree otherTree;
  tools::SampleBoard other = tools::BuildSampleBoard(otherTree.Path(), tools::SampleBoardSetup{});
  int calls = 12;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"TODAY", "-q"}, std::vector<std::string>{"TODAY"},
        std::vector<std::string>{}}) {
    // Each run for a call of its own (the same call again would be found
    // stored and said so on standard error).
    tools::SampleCaller caller;
    caller.CallCount = calls++;
    tools::WriteDoorSys(board, 1, caller);
    tools::WriteDoorSys(other, 1, caller);
    test_support::RunSetup linux;
    linux.Arguments = arguments;
    linux.Directory = board.NodeDir(1);
    linux.Environment = {{"WCNODEID", "1"}};
    linux.FakeTime = kCallsClock;
    test_support::RunSetup windows;
    windows.Directory = other.NodeDir(1);
    const std::vector<std::string> command = WindowsCommand();
    windows.Program = command[0];
    windows.Arguments = {command.begin() + 1, command.end()};
    windows.Arguments.insert(windows.Arguments.end(), arguments.begin(), arguments.end());
    windows.Environment = {{"WCNODEID", "1"}, {"WINEDEBUG", "-all"}};
    for (const auto& [name, value] : WineCallsClock()) windows.Environment[name] = value;
    windows.TimeoutSeconds = kWineStartSeconds;
    // A run log for each, named by its host path.
    std::filesystem::remove(board.Root + "/run.log");
    std::filesystem::remove(other.Root + "/run.log");
    linux.Environment["VISITLOG_LOG"] = board.Root + "/run.log";
    windows.Environment["VISITLOG_LOG"] = other.Root + "/run.log";
    test_support::RunResult onLinux = test_support::RunVisitlog(linux);
    test_support::RunResult onWine = test_support::RunVisitlog(windows);
    std::string name = arguments.empty() ? "(none)" : arguments[0];
    EXPECT_FALSE(onLinux.Out.empty()) << name;
    EXPECT_EQ(onWine.Out, tools::AsWindowsText(onLinux.Out)) << name;
    EXPECT_EQ(onWine.Err, tools::AsWindowsText(onLinux.Err)) << name;
    EXPECT_EQ(onWine.ExitStatus, onLinux.ExitStatus) << name;
    // The run log's line, between its time stamp and the run's length.
    auto logged = [](const std::string& line) {
      const size_t last = line.rfind(" | ");
      return line.size() > 19 && last != std::string::npos ? line.substr(19, last - 19) : line;
    };
    const std::string linuxLog = tools::ReadFileBytes(board.Root + "/run.log");
    const std::string windowsLog = tools::ReadFileBytes(other.Root + "/run.log");
    ASSERT_FALSE(linuxLog.empty()) << name;
    EXPECT_EQ(logged(windowsLog), tools::AsWindowsText(logged(linuxLog))) << name;
    EXPECT_EQ(windowsLog.substr(windowsLog.size() - 4), " s\r\n") << name << ": " << windowsLog;
  }
}

// A caller's name with letters beyond ASCII and a control byte: the
// console's code page has the letters, and the control byte, which the
// terminal shows as a glyph, is "?" in a file, never the byte itself.
TEST_F(WineTerminalTest, NamesOnStandardErrorAreInTheConsolesCodePage) {
  tools::SampleBoard board = MakeBoard();
  tools::SampleCaller caller;
  caller.Name = "J\x94RG M\x81LLER\x1b";  // code page 437: JöRG MüLLER and ESC
  caller.Logoff = "14:20";                // stale at 14:32
  tools::WriteDoorSys(board, 1, caller);
  test_support::RunSetup windows;
  windows.Directory = board.NodeDir(1);
  const std::vector<std::string> command = WindowsCommand();
  windows.Program = command[0];
  windows.Arguments = {command.begin() + 1, command.end()};
  windows.Arguments.insert(windows.Arguments.end(), {"TODAY", "-q"});
  windows.Environment = {{"WCNODEID", "1"}, {"WINEDEBUG", "-all"}, {"TZ", "UTC"}};
  for (const auto& [name, value] : WineCallsClock()) windows.Environment[name] = value;
  windows.TimeoutSeconds = kWineStartSeconds;
  test_support::RunResult onWine = test_support::RunVisitlog(windows);
  EXPECT_NE(onWine.Err.find("caller J\x94rg M\x81ller? not recorded"), std::string::npos)
      << onWine.Err;
  EXPECT_NE(onWine.Err.find("in Windows' time zone "), std::string::npos) << onWine.Err;
  EXPECT_NE(onWine.Err.find("set Windows' time zone to the board's\r\n"), std::string::npos)
      << onWine.Err;
  EXPECT_EQ(onWine.Err.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace visitlog
