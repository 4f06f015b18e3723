// The quiet line and its propeller, the progress bar, the value rows, the
// ESC check and the end of the run, against the screen model and the plain
// lines written when standard output is not a console. The same on every
// host; what a terminal is sent is in progress_posix_test.cc.
#include "console/progress.h"

#include <gtest/gtest.h>

#include <string>

#include "base/error_handling.h"
#include "console/progress_fixture.h"
#include "console/screen.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/timer.h"

namespace visitlog {
namespace {

// Without a terminal a character cannot be overwritten, so the quiet line is held back while the
// propeller steps and comes out complete, with its line end, when the run ends.
TEST_F(ProgressTest, QuietLineWithoutATerminalIsWrittenOnceInItsFinalState) {
  // Must come before SetQuietMode(true), because Start switches quiet mode off.
  Start(false);
  SetQuietMode(true);
  ConsoleWrite("banner");
  ConsoleLineEnd();
  ShowQuietLine();
  for (int k = 0; k < 5; ++k) PropellerStep();
  EXPECT_EQ(Take(), "banner\n");
  FinishPropeller();
  EXPECT_THROW(EndRun(), RunEnded);
  // kQuiet ends in a blank and ")"; both are cut off and "*)" put in their place.
  EXPECT_EQ(Take(), kQuiet.substr(0, kQuiet.size() - 2) + "*)\n");
}

TEST_F(ProgressTest, BarGrowsToThirtyFiveCellsOverTheTrack) {
  DrawOpeningScreen(22, "Callers", 1);
  Take();
  const int total = 97;
  for (int done = 1; done <= total; ++done) {
    ShowProgress(done, total);
    Take();
    // Rounded down, so the bar starts late and is full only at the end: 1 * 35 / 97 is 0, 3 * 35 /
    // 97 is 1, and only 97 of 97 gives 35. Columns 22 to 56 are exactly those 35 cells; the filled
    // ones hold a full block (0xdb), the rest the shaded track (0xb0).
    int want = done * 35 / total;
    for (int column = 22; column <= 56; ++column) {
      const ScreenCell& cell = ConsoleCell(10, column);
      EXPECT_EQ(cell.Character, column - 22 < want ? 0xdb : 0xb0) << done << " " << column;
      EXPECT_EQ(cell.Foreground, 15);
      EXPECT_EQ(cell.Background, 1);
    }
  }
  // The columns on either side of the track stay blank even when the bar is full.
  EXPECT_EQ(ConsoleCell(10, 57).Character, ' ');
  EXPECT_EQ(ConsoleCell(10, 21).Character, ' ');
}

TEST_F(ProgressTest, NameWithControlBytesIsKeptAsCells) {
  DrawOpeningScreen(22, "Callers", 1);
  Take();
  ShowReadingValue(std::string("EVIL\x1b[2JNAME\x07\x08\x0d", 15));
  ShowLastProcessedValue("OK NAME");
  Take();
  // The value starts in column 37, so its fifth byte, the escape, is in column 41. The screen
  // model keeps the raw byte 27.
  EXPECT_EQ(ConsoleCell(12, 41).Character, 27);
  EXPECT_EQ(ConsoleCell(12, 37).Character, 'E');
  // 37 + 22 - 1 = 58 is the last cell of the padded value; the 15 bytes of the name end in column
  // 51.
  EXPECT_EQ(ConsoleCell(12, 58).Character, ' ') << "the value is padded to 22 cells";
  EXPECT_EQ(ConsoleCell(13, 37).Character, 'O');
}

TEST_F(ProgressTest, OtherKeysAreTakenOneACheckAndEscHaltsWithAClearedScreen) {
  DrawOpeningScreen(22, "Callers", 1);
  Take();
  ArmTimer(AbortCheck);
  // Six bytes but four keys: a, the cursor key's three-byte sequence, b, and a lone ESC. The
  // cursor key also begins with an escape byte and must not halt the run.
  KeyboardFeedForTest("a\x1b[Ab\x1b");
  AbortCheck();  // a
  AbortCheck();  // the cursor key
  AbortCheck();  // b
  EXPECT_TRUE(TimerArmed());
  EXPECT_THROW(AbortCheck(), RunEnded);
  EXPECT_FALSE(TimerArmed());
  Take();
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const ScreenCell& cell = ConsoleCell(row, column);
      // The column test comes first and keeps the index inside the 19 characters of the message.
      char want = (row == 1 && column <= 19) ? "Execution halted..."[column - 1] : ' ';
      ASSERT_EQ(cell.Character, static_cast<uint8_t>(want)) << row << " " << column;
      ASSERT_EQ(cell.Foreground, 7);
      ASSERT_EQ(cell.Background, 0);
    }
  }
  EXPECT_EQ(ConsoleCursorRow(), 2);
  EXPECT_EQ(ConsoleCursorColumn(), 1);
}

// The halt leaves the propeller as it stands: after one step it is the horizontal stroke, not the
// "*" that FinishPropeller would set. The quiet line gets its line end before the halt message, so
// the two don't run together.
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

TEST_F(ProgressTest, NormalEndLeavesAnEmptyLightGreyScreen) {
  DrawOpeningScreen(22, "Callers", 1);
  ShowProgress(3, 4);
  Take();
  ArmTimer(AbortCheck);
  // A normal end also leaves by throwing RunEnded, so nothing after EndRun in the same call chain
  // is reached. By then the timer must be disarmed, or the ESC check could still come due.
  EXPECT_THROW(EndRun(), RunEnded);
  EXPECT_FALSE(TimerArmed());
  ConsoleFinish();
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const ScreenCell& cell = ConsoleCell(row, column);
      ASSERT_EQ(cell.Character, ' ');
      ASSERT_EQ(cell.Foreground, 7);
      ASSERT_EQ(cell.Background, 0);
    }
  }
}

}  // namespace
}  // namespace visitlog
