// The opening screen against the screen model, row by row, in both colour
// sets. The expected layout and colours are this test's own tables. What a
// POSIX terminal is sent is in screen_posix_test.cc.
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/file_names.h"
#include "console/progress.h"
#include "platform/console.h"

namespace visitlog {
namespace {

// The values index Expected::Colours, so the order here and in both tables of Palettes() must stay
// the same.
enum Slot { kTitleBox, kCaption, kFrame, kPanel, kStatusBar, kBackground, kShadow, kHotKey };

struct Expected {
  std::string Name;
  ScreenPalette Palette;
  // (foreground, background) of each slot, in the order of Slot.
  std::vector<std::pair<int, int>> Colours;
};

// The colour pairs are written out by hand instead of being read from the palettes under test. In
// monochrome the background, shadow and hot key share 7 on 0, so only the colour set can show a
// mix-up among these three.
std::vector<Expected> Palettes() {
  return {
      {"colour",
       ColourPalette(),
       {{1, 3}, {15, 2}, {10, 1}, {15, 1}, {0, 7}, {7, 0}, {8, 0}, {4, 7}}},
      {"monochrome",
       MonochromePalette(),
       {{0, 7}, {15, 0}, {15, 0}, {15, 0}, {0, 7}, {7, 0}, {7, 0}, {7, 0}}},
  };
}

struct Cell {
  char Character = ' ';
  Slot Colours = kBackground;
};
using Grid = std::vector<std::vector<Cell>>;  // [row 1..25][column 1..80]

// Later calls overwrite earlier ones, characters and colours alike, so ExpectedScreen paints from
// back to front. Nothing checks the bounds: the text must end by column 80.
void Put(Grid& grid, int row, int column, const std::string& text, Slot slot) {
  for (size_t i = 0; i < text.size(); ++i) grid[row][column + i] = {text[i], slot};
}

// Takes the character first and the count second, the reverse of the std::string constructor.
std::string Times(char c, int n) {
  return std::string(static_cast<size_t>(n), c);
}

// The screen as the layout describes it, with the node text given.
Grid ExpectedScreen(const std::string& nodeText, int nodeColumn) {
  // Row 0 and column 0 are left unused, so that the indexes match the screen's own numbering from
  // 1.
  Grid grid(26, std::vector<Cell>(81));
  Put(grid, 1, 1, "\xda" + Times('\xc4', 78) + "\xbf", kTitleBox);
  std::string title = "VISITLOG version 3.36";
  std::string notice(kNoticeText);
  // The border and a blank take two columns on each side, leaving 76 for the title, the filler and
  // the notice, which ends up flush right.
  Put(grid, 2, 1,
      "\xb3 " + title + Times(' ', 76 - int(title.size() + notice.size())) + notice + " \xb3",
      kTitleBox);
  Put(grid, 3, 1, "\xc0" + Times('\xc4', 78) + "\xd9", kTitleBox);
  // The background goes in before the frame, which covers part of it; the other way round it would
  // wipe the box out.
  for (int row = 4; row <= 24; ++row) Put(grid, row, 1, Times('\xb0', 80), kBackground);
  Put(grid, 8, 19, "\xd5" + Times('\xcd', 41) + "\xb8", kFrame);
  for (int row = 9; row <= 14; ++row) Put(grid, row, 19, "\xb3" + Times(' ', 41) + "\xb3", kFrame);
  Put(grid, 15, 19, "\xd4" + Times('\xcd', 41) + "\xbe", kFrame);
  // The shadow lies two columns to the right of the box and one row below it. The box covers
  // columns 19 to 61 and rows 8 to 15, so the shadow fills columns 62 and 63 from row 9, and row
  // 16 from column 21 to 63.
  for (int row = 9; row <= 15; ++row) Put(grid, row, 62, Times('\xb0', 2), kShadow);
  Put(grid, 16, 21, Times('\xb0', 43), kShadow);
  Put(grid, 8, 31, " Scanning Callers ", kCaption);  // columns 31 to 48
  Put(grid, 10, 22, Times('\xb0', 35), kPanel);      // columns 22 to 56
  Put(grid, 12, 21, "Reading       : ", kPanel);
  Put(grid, 13, 21, "Last processed: ", kPanel);
  // The whole row is laid down first, so the cells between the texts put over it keep the status
  // bar's colours.
  Put(grid, 25, 1, Times(' ', 80), kStatusBar);
  Put(grid, 25, 1, "ESC", kHotKey);
  Put(grid, 25, 4, "-Abort", kStatusBar);
  Put(grid, 25, nodeColumn, nodeText, kStatusBar);
  return grid;
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConsoleCaptureForTest(&out_, true);
    SetQuietMode(false);
  }
  std::string out_;
};

TEST_F(ScreenTest, EveryRowOfTheOpeningScreenInBothPalettes) {
  struct NodeCase {
    int16_t Node;
    std::string Text;
    int Column;
  };
  // A minus sign takes the place of the blank before the number, as in "Node:-5". The three-digit
  // node begins one column further left than the others.
  const NodeCase nodes[] = {
      {3, "Node: 3", 41}, {10, "Node: 10", 41}, {-5, "Node:-5", 41}, {250, "Node: 250", 40}};
  for (const Expected& palette : Palettes()) {
    for (const NodeCase& node : nodes) {
      ConsoleCaptureForTest(&out_, true);
      UsePalette(palette.Palette);
      DrawOpeningScreen(22, "Callers", node.Node);
      EXPECT_EQ(ProgressBarColumn(), 22);
      // The labels start in column 21 and are 16 characters long, so the values begin at 21 + 16 =
      // 37.
      EXPECT_EQ(ValueColumn(), 37);
      Grid expected = ExpectedScreen(node.Text, node.Column);
      for (int row = 1; row <= 25; ++row) {
        // A row is collected into strings and compared once, so a mismatch shows the whole row
        // beside the expected one instead of up to 80 single failures.
        std::string wantText, gotText;
        std::string wantColours, gotColours;
        for (int column = 1; column <= 80; ++column) {
          const Cell& want = expected[row][column];
          const ScreenCell& got = ConsoleCell(row, column);
          wantText += want.Character;
          gotText += static_cast<char>(got.Character);
          // The cell's slot picks its expected pair from the table of the current palette, so one
          // grid serves both colour sets.
          auto [fg, bg] = palette.Colours[want.Colours];
          wantColours += std::to_string(fg) + "/" + std::to_string(bg) + " ";
          gotColours += std::to_string(got.Foreground) + "/" + std::to_string(got.Background) + " ";
        }
        EXPECT_EQ(gotText, wantText) << palette.Name << " node " << node.Node << " row " << row;
        EXPECT_EQ(gotColours, wantColours)
            << palette.Name << " node " << node.Node << " row " << row;
      }
    }
  }
}

// Quiet mode is off here, so it is the missing terminal alone that keeps the output empty. The
// flush comes before the check so that text still waiting in a buffer would be noticed.
TEST_F(ScreenTest, NoScreenWhenStandardOutputIsNotATerminal) {
  ConsoleCaptureForTest(&out_, false);
  DrawOpeningScreen(22, "Callers", 3);
  ShowProgress(5, 10);
  ShowReadingValue("SOMEONE");
  ConsoleFlush();
  EXPECT_EQ(out_, "");
  // The layout is worked out even though nothing is drawn.
  EXPECT_EQ(ValueColumn(), 37);
}

}  // namespace
}  // namespace visitlog
