/*
 * Draws the opening screen into the console's cells and keeps the palette and layout columns that
 * callers read back through the getters. DrawOpeningScreen fixes the columns first, then paints
 * from back to front, so that later pieces cover earlier ones. The pieces take their colours from
 * the current palette as they are drawn, so a palette has to be chosen before the drawing. Nothing
 * here flushes: the finished picture waits in the cells for the caller's next flush.
 */
#include "console/screen.h"

#include <cmath>
#include <string>

#include "base/file_names.h"
#include "base/text_rules.h"
#include "console/progress.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/terminal_colours.h"

namespace visitlog {

namespace {

constexpr int kTitleInnerWidth = 78;
constexpr int kFrameTop = 8;
constexpr int kFrameBottom = 15;
constexpr int kFrameColumn = 19;
constexpr int kFrameInnerWidth = 41;
constexpr int kLabelWidth = 16;

ScreenPalette palette = ColourPalette();
// These three start with what DrawOpeningScreen works out for a width of 22.
int progressBarColumn = 22;
int valueColumn = 37;
int valueWidth = 22;

// Leaves the colours set and the cursor just after the text; the "-Abort" text on the status row
// relies on that.
void Put(int row, int column, ColourPair colours, std::string_view text) {
  ConsoleSetColours(colours.Foreground, colours.Background);
  ConsoleMoveTo(row, column);
  ConsoleWrite(text);
}

}  // namespace

ScreenPalette ColourPalette() {
  return {.TitleBox = {1, 3},
          .Caption = {15, 2},
          .Frame = {10, 1},
          .Panel = {15, 1},
          .StatusBar = {0, 7},
          .Background = {7, 0},
          .Shadow = {8, 0},
          .HotKey = {4, 7}};
}

ScreenPalette MonochromePalette() {
  return {.TitleBox = {0, 7},
          .Caption = {15, 0},
          .Frame = {15, 0},
          .Panel = {15, 0},
          .StatusBar = {0, 7},
          .Background = {7, 0},
          .Shadow = {7, 0},
          .HotKey = {7, 0}};
}

void ChoosePalette() {
  palette = TerminalShowsColour() ? ColourPalette() : MonochromePalette();
}

// Refers to the live palette, so a later ChoosePalette or UsePalette shows through a reference
// already held.
const ScreenPalette& CurrentPalette() {
  return palette;
}

void UsePalette(const ScreenPalette& p) {
  palette = p;
}

int ProgressBarColumn() {
  return progressBarColumn;
}
int ValueColumn() {
  return valueColumn;
}
int ValueWidth() {
  return valueWidth;
}

void DrawOpeningScreen(int width, std::string_view subject, int16_t nodeNumber) {
  progressBarColumn = (kScreenColumns - kProgressBarLength) / 2;
  // For a width of 22: (80 - 38) / 2 = 21, so the values start at column 37 and end at 58, inside
  // the frame's inner columns 20 to 60.
  int labelColumn = (kScreenColumns - (kLabelWidth + width)) / 2;
  valueColumn = kLabelWidth + labelColumn;
  valueWidth = width;
  // The columns and the bar are set before the terminal check, so they hold even when nothing is
  // drawn.
  ResetProgressBar();
  if (!ConsoleIsTerminal()) return;

  ConsoleClearScreen();
  ConsoleShowCursor(false);

  // Title box: title and notice together take at most 76 characters.
  std::string title(kTitleText);
  // The min keeps the unsigned subtraction from wrapping: a title of 30 leaves 46 for the notice,
  // one of 76 or more leaves none.
  std::string notice(kNoticeText.substr(0, 76 - std::min<size_t>(title.size(), 76)));
  int middle = 76 - static_cast<int>(title.size() + notice.size());
  Put(1, 1, palette.TitleBox,
      cp437::kSingleTopLeft + Repeated(cp437::kSingleHorizontal, kTitleInnerWidth) +
          cp437::kSingleTopRight);
  // One blank on each side of the 76 makes the inner 78; the cut keeps the right border in column
  // 80.
  Put(2, 1, palette.TitleBox,
      cp437::kSingleVertical + (" " + title + Repeated(' ', middle) + notice + " ").substr(0, 78) +
          cp437::kSingleVertical);
  Put(3, 1, palette.TitleBox,
      cp437::kSingleBottomLeft + Repeated(cp437::kSingleHorizontal, kTitleInnerWidth) +
          cp437::kSingleBottomRight);

  // A full row leaves the cursor at column 81, which wraps only when another character follows, so
  // no row spills into the next.
  for (int row = 4; row <= 24; ++row)
    Put(row, 1, palette.Background, Repeated(cp437::kLightShade, kScreenColumns));

  Put(kScreenRows, 1, palette.StatusBar, Repeated(' ', kScreenColumns));
  Put(kScreenRows, 1, palette.HotKey, "ESC");
  ConsoleSetColours(palette.StatusBar.Foreground, palette.StatusBar.Background);
  ConsoleWrite("-Abort");

  Put(kFrameTop, kFrameColumn, palette.Frame,
      cp437::kDoubleTopLeft + Repeated(cp437::kDoubleHorizontal, kFrameInnerWidth) +
          cp437::kDoubleTopRight);
  for (int row = kFrameTop + 1; row < kFrameBottom; ++row) {
    Put(row, kFrameColumn, palette.Frame,
        cp437::kSingleVertical + Repeated(' ', kFrameInnerWidth) + cp437::kSingleVertical);
  }
  Put(kFrameBottom, kFrameColumn, palette.Frame,
      cp437::kDoubleBottomLeft + Repeated(cp437::kDoubleHorizontal, kFrameInnerWidth) +
          cp437::kDoubleBottomRight);

  int shadowColumn = kFrameColumn + kFrameInnerWidth + 2;  // two cells right of the frame
  for (int row = kFrameTop + 1; row <= kFrameBottom; ++row) {
    Put(row, shadowColumn, palette.Shadow, Repeated(cp437::kLightShade, 2));
  }
  // Runs over columns 21 to 63 and so meets the side shadow in columns 62 and 63.
  Put(kFrameBottom + 1, kFrameColumn + 2, palette.Shadow,
      Repeated(cp437::kLightShade, kFrameInnerWidth + 2));

  std::string caption = " Scanning " + std::string(subject) + " ";
  // Written after the frame because it replaces the middle of the top border. A caption of 17
  // characters starts at column 31.
  Put(kFrameTop, (kScreenColumns - static_cast<int>(caption.size())) / 2, palette.Caption, caption);

  Put(kProgressBarRow, progressBarColumn, palette.Panel,
      Repeated(cp437::kLightShade, kProgressBarLength));
  // Both labels are exactly kLabelWidth characters long, so the values follow them without a gap.
  Put(kLastProcessedRow, labelColumn, palette.Panel, "Last processed: ");
  Put(kReadingRow, labelColumn, palette.Panel, "Reading       : ");

  // The node text, centred in columns 10 to 80.
  std::string node = "Node:" + NumberInText(nodeNumber);
  // A node text of 7 characters gives 32, so it starts at column 41.
  int half = RoundToInt16((71.0 - static_cast<double>(node.size())) / 2.0);
  Put(kScreenRows, 9 + half, palette.StatusBar, node);
}

}  // namespace visitlog
