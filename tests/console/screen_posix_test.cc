// What a POSIX terminal is sent for the opening screen: the cursor hidden
// and autowrap off before the first cell, so that the last cell of row 25
// never scrolls the screen.
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "console/progress.h"
#include "platform/console.h"

namespace visitlog {
namespace {

class ScreenOnATerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConsoleCaptureForTest(&out_, true);
    SetQuietMode(false);
  }
  std::string out_;
};

TEST_F(ScreenOnATerminalTest, OpeningScreenHidesTheCursorAndNeverScrolls) {
  UsePalette(ColourPalette());
  DrawOpeningScreen(22, "Callers", 3);
  ConsoleFlush();
  EXPECT_NE(out_.find("\x1b[?25l"), std::string::npos);
  // Autowrap goes off before the first cell, so the last cell of row 25 stays put.
  size_t autowrapOff = out_.find("\x1b[?7l");
  ASSERT_NE(autowrapOff, std::string::npos);
  EXPECT_LT(autowrapOff, out_.find("\xe2\x94\x8c"));  // the title box's first corner
  EXPECT_EQ(out_.find('\n'), std::string::npos);
  EXPECT_EQ(out_.find('\r'), std::string::npos);
}

}  // namespace
}  // namespace visitlog
