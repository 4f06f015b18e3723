// The quiet line and its propeller, the progress bar, the value rows, the
// ESC check and the end of the run, against the screen model and the bytes
// the console sends.
#include "console/progress.h"

#include <gtest/gtest.h>

#include <string>

#include "console/screen.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/timer.h"
#include "run/error_handling.h"

namespace visitlog {
namespace {

const std::string kQuiet = "Quiet Mode -- Processing Callers, Please wait! ... ( )";

class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(true); }
  void TearDown() override { KeyboardRestore(); }
  void Start(bool terminal) {
    out_.clear();
    ConsoleCaptureForTest(&out_, terminal);
    KeyboardRestore();
    DisarmTimer();
    SetQuietMode(false);
    ResetPropeller();
    UsePalette(ColourPalette());
  }
  std::string Take() {
    ConsoleFlush();
    std::string taken = out_;
    out_.clear();
    return taken;
  }
  std::string out_;
};

TEST_F(ProgressTest, PropellerOverFiveRecordsSitsBetweenTheParentheses) {
  SetQuietMode(true);
  ConsoleWrite("banner");
  ConsoleLineEnd();
  ShowQuietLine();
  EXPECT_EQ(Take(), "banner\r\n" + kQuiet);
  // The blank between "(" and ")" is the quiet line's last column but one.
  const std::string move = "\x1b[" + std::to_string(kQuiet.size() - 1) + "G";
  const char* glyphs[] = {"\xe2\x94\x80", "\\", "|", "/", "\xe2\x94\x80"};
  for (const char* glyph : glyphs) {
    PropellerStep();
    EXPECT_EQ(Take(), move + glyph) << glyph;
  }
  FinishPropeller();
  EXPECT_EQ(Take(), move + "*");
  EXPECT_THROW(EndRun(), RunEnded);
  EXPECT_EQ(Take(), "\r\n");
}

TEST_F(ProgressTest, QuietLineWithoutATerminalIsWrittenOnceInItsFinalState) {
  Start(false);
  SetQuietMode(true);
  ConsoleWrite("banner");
  ConsoleLineEnd();
  ShowQuietLine();
  for (int k = 0; k < 5; ++k) PropellerStep();
  EXPECT_EQ(Take(), "banner\n");
  FinishPropeller();
  EXPECT_THROW(EndRun(), RunEnded);
  EXPECT_EQ(Take(), kQuiet.substr(0, kQuiet.size() - 2) + "*)\n");
}

TEST_F(ProgressTest, BarGrowsToThirtyFiveCellsOverTheTrack) {
  DrawOpeningScreen(22, "Callers", 1);
  Take();
  const int total = 97;
  int redraws = 0;
  for (int done = 1; done <= total; ++done) {
    ShowProgress(done, total);
    std::string sent = Take();
    int want = done * 35 / total;
    for (int column = 22; column <= 56; ++column) {
      const ScreenCell& cell = ConsoleCell(10, column);
      EXPECT_EQ(cell.Character, column - 22 < want ? 0xdb : 0xb0) << done << " " << column;
      EXPECT_EQ(cell.Foreground, 15);
      EXPECT_EQ(cell.Background, 1);
    }
    if (!sent.empty()) ++redraws;
    // Only the bar's new cells go out: never more blocks than the bar grew.
    size_t blocks = 0;
    for (size_t at = sent.find("\xe2\x96\x88"); at != std::string::npos;
         at = sent.find("\xe2\x96\x88", at + 1)) {
      ++blocks;
    }
    EXPECT_LE(blocks, 2u) << done;
  }
  EXPECT_EQ(redraws, 35);
  EXPECT_EQ(ConsoleCell(10, 57).Character, ' ');
  EXPECT_EQ(ConsoleCell(10, 21).Character, ' ');
}

TEST_F(ProgressTest, NameWithControlBytesShowsGlyphsAndSendsNoControlCodes) {
  DrawOpeningScreen(22, "Callers", 1);
  Take();
  ShowReadingValue(std::string("EVIL\x1b[2JNAME\x07\x08\x0d", 15));
  ShowLastProcessedValue("OK NAME");
  std::string sent = Take();
  EXPECT_EQ(ConsoleCell(12, 41).Character, 27);
  EXPECT_EQ(ConsoleCell(12, 37).Character, 'E');
  EXPECT_EQ(ConsoleCell(12, 58).Character, ' ') << "the value is padded to 22 cells";
  EXPECT_NE(sent.find("EVIL\xe2\x86\x90[2JNAME\xe2\x80\xa2\xe2\x97\x98\xe2\x99\xaa"),
            std::string::npos);
  EXPECT_EQ(sent.find("\x1b[2J"), std::string::npos);
  for (char control : {'\x07', '\x08', '\x0d', '\x0a'}) {
    EXPECT_EQ(sent.find(control), std::string::npos) << int(control);
  }
  EXPECT_NE(sent.find("OK NAME"), std::string::npos);
}

TEST_F(ProgressTest, OtherKeysAreTakenOneACheckAndEscHaltsWithAClearedScreen) {
  DrawOpeningScreen(22, "Callers", 1);
  Take();
  ArmTimer(AbortCheck);
  KeyboardFeedForTest("a\x1b[Ab\x1b");
  AbortCheck();  // a
  AbortCheck();  // the cursor key
  AbortCheck();  // b
  EXPECT_TRUE(TimerArmed());
  EXPECT_THROW(AbortCheck(), RunEnded);
  EXPECT_FALSE(TimerArmed());
  std::string sent = Take();
  EXPECT_NE(sent.find("\x1b[?25h"), std::string::npos);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const ScreenCell& cell = ConsoleCell(row, column);
      char want = (row == 1 && column <= 19) ? "Execution halted..."[column - 1] : ' ';
      ASSERT_EQ(cell.Character, static_cast<uint8_t>(want)) << row << " " << column;
      ASSERT_EQ(cell.Foreground, 7);
      ASSERT_EQ(cell.Background, 0);
    }
  }
  EXPECT_EQ(ConsoleCursorRow(), 2);
  EXPECT_EQ(ConsoleCursorColumn(), 1);
}

TEST_F(ProgressTest, EscInQuietModeEndsTheQuietLineFirst) {
  Start(false);
  SetQuietMode(true);
  ShowQuietLine();
  PropellerStep();
  KeyboardFeedForTest("\x1b");
  EXPECT_THROW(AbortCheck(), RunEnded);
  EXPECT_EQ(Take(),
            "Quiet Mode -- Processing Callers, Please wait! ... (\xe2\x94\x80)\n"
            "Execution halted...\n");
}

TEST_F(ProgressTest, NormalEndLeavesAnEmptyLightGreyScreenWithTheCursorShown) {
  DrawOpeningScreen(22, "Callers", 1);
  ShowProgress(3, 4);
  Take();
  ArmTimer(AbortCheck);
  EXPECT_THROW(EndRun(), RunEnded);
  EXPECT_FALSE(TimerArmed());
  ConsoleFinish();
  std::string sent = out_;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const ScreenCell& cell = ConsoleCell(row, column);
      ASSERT_EQ(cell.Character, ' ');
      ASSERT_EQ(cell.Foreground, 7);
      ASSERT_EQ(cell.Background, 0);
    }
  }
  EXPECT_NE(sent.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[0;37;40m"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[?7h"), std::string::npos);
}

}  // namespace
}  // namespace visitlog
