#include "console/screen.h"

namespace visitlog {

// Placeholder until the opening screen lands.
namespace {
ScreenPalette palette;
}
ScreenPalette ColourPalette() { return ScreenPalette{}; }
ScreenPalette MonochromePalette() { return ScreenPalette{}; }
void ChoosePalette() { palette = ColourPalette(); }
const ScreenPalette& CurrentPalette() { return palette; }
void UsePalette(const ScreenPalette& p) { palette = p; }
int ProgressBarColumn() { return 22; }
int ValueColumn() { return 37; }
void DrawOpeningScreen(int, std::string_view, int16_t) {}

}  // namespace visitlog
