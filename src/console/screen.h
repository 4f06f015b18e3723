// The console's colours and the opening screen: a title box, a shaded
// background, a framed panel with the progress track and two value rows, and
// a status row naming the abort key and the node.
#pragma once

#include <cstdint>
#include <string_view>

namespace visitlog {

struct ColourPair {
  int Foreground = 7;
  int Background = 0;
  bool operator==(const ColourPair&) const = default;
};

struct ScreenPalette {
  ColourPair TitleBox;
  ColourPair Caption;
  ColourPair Frame;
  ColourPair Panel;
  ColourPair StatusBar;
  ColourPair Background;
  ColourPair Shadow;
  ColourPair HotKey;
};

ScreenPalette ColourPalette();
ScreenPalette MonochromePalette();

// Chooses the monochrome set when the user asks for no colour (NO_COLOR) or
// the terminal cannot show colours (TERM unset or dumb, fewer than 8 colours
// in its terminfo entry), the colour set otherwise; kept for the run.
void ChoosePalette();
const ScreenPalette& CurrentPalette();
// Test seam: set the palette the console uses.
void UsePalette(const ScreenPalette& palette);

// Where the listing writes on the opening screen: the progress bar's first
// column on its row, and the first column of the two value rows.
int ProgressBarColumn();  // 22 once the opening screen is drawn
int ValueColumn();        // 37 once the opening screen is drawn
int ValueWidth();         // the width the opening screen was drawn for (22)

// Draws the whole opening screen (not when standard output is no terminal)
// and sets ProgressBarColumn and ValueColumn; hides the cursor.
void DrawOpeningScreen(int valueWidth, std::string_view subject, int16_t nodeNumber);

}  // namespace visitlog
