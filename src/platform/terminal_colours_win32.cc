// Whether the console can show colours, on Windows: every Win32 console
// shows the 16 PC colours, so only the user's wish (NO_COLOR) decides.
// There is no terminfo on Windows.
#include "platform/terminal_colours.h"

#include <cstdlib>

namespace visitlog {

std::optional<int> TerminfoColours(std::string_view) {
  return std::nullopt;
}

bool ColoursAllowed() {
  const char* noColour = std::getenv("NO_COLOR");
  return noColour == nullptr || *noColour == '\0';
}

bool TerminalShowsColour() {
  return ColoursAllowed();
}

}  // namespace visitlog
