// What a POSIX terminal is sent for the quiet line's propeller, the bar,
// the value rows and the ends of the run: escape sequences and UTF-8
// glyphs, only what changed, never a control code from the board's text.
#include "console/progress.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/error_handling.h"
#include "console/progress_fixture.h"
#include "console/screen.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/timer.h"

namespace visitlog {
namespace {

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

// The listing looks at the console every few hundred records; the
// propeller moves on one character for each frame the terminal is due (20 a
// second), so every frame the sysop sees shows the next character, however
// many records lie between two frames.
TEST_F(ProgressTest, EachFrameOfTheListingShowsThePropellersNextCharacter) {
  SetQuietMode(true);
  ResetProgressBar();
  ShowQuietLine();
  Take();
  const std::string move = "\x1b[" + std::to_string(kQuiet.size() - 1) + "G";
  const char* glyphs[] = {"\xe2\x94\x80", "\\", "|", "/", "\xe2\x94\x80", "\\"};
  int32_t done = 0;
  for (const char* glyph : glyphs) {
    for (int look = 0; look < 5; ++look) {
      done += kRecordsPerLook;
      ShowListingProgress(done, 100000, "CALLER", std::nullopt);
      // The first look of a frame draws the next character; the others
      // within the frame's time leave it as it is.
      EXPECT_EQ(Take(), look == 0 ? move + glyph : "") << done;
    }
    SleepSeconds(0.051);
  }
  FinishPropeller();
  EXPECT_EQ(Take(), move + "*");
}

TEST_F(ProgressTest, BarSendsOnlyItsNewCells) {
  DrawOpeningScreen(22, "Callers", 1);
  Take();
  const int total = 97;
  int redraws = 0;
  for (int done = 1; done <= total; ++done) {
    ShowProgress(done, total);
    std::string sent = Take();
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
}

TEST_F(ProgressTest, NameWithControlBytesShowsGlyphsAndSendsNoControlCodes) {
  DrawOpeningScreen(22, "Callers", 1);
  Take();
  ShowReadingValue(std::string("EVIL\x1b[2JNAME\x07\x08\x0d", 15));
  ShowLastProcessedValue("OK NAME");
  std::string sent = Take();
  EXPECT_NE(sent.find("EVIL\xe2\x86\x90[2JNAME\xe2\x80\xa2\xe2\x97\x98\xe2\x99\xaa"),
            std::string::npos);
  EXPECT_EQ(sent.find("\x1b[2J"), std::string::npos);
  for (char control : {'\x07', '\x08', '\x0d', '\x0a'}) {
    EXPECT_EQ(sent.find(control), std::string::npos) << int(control);
  }
  EXPECT_NE(sent.find("OK NAME"), std::string::npos);
}

TEST_F(ProgressTest, EscHaltShowsTheCursorAgain) {
  DrawOpeningScreen(22, "Callers", 1);
  Take();
  KeyboardFeedForTest("a\x1b[Ab\x1b");
  for (int key = 0; key < 3; ++key) AbortCheck();
  EXPECT_THROW(AbortCheck(), RunEnded);
  EXPECT_NE(Take().find("\x1b[?25h"), std::string::npos);
}

TEST_F(ProgressTest, NormalEndGivesTheTerminalItsColoursCursorAndAutowrapBack) {
  DrawOpeningScreen(22, "Callers", 1);
  ShowProgress(3, 4);
  Take();
  EXPECT_THROW(EndRun(), RunEnded);
  ConsoleFinish();
  std::string sent = out_;
  EXPECT_NE(sent.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[0;37;40m"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[?7h"), std::string::npos);
}

}  // namespace
}  // namespace visitlog
