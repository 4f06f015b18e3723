// The viewer's terminal output as steps for a console that takes no escape
// sequences (the Win32 console): the viewer writes UTF-8 text with the few
// ANSI sequences its renderers make (colours and reverse video, clear the
// screen, cursor home, erase to the end of the line), and a console shows
// the text and performs each sequence with calls of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace visitlog::viewer {

enum class ConsoleStepKind {
  Text,            // UTF-8 text without control bytes
  LineEnd,         // LF: to the start of the next line
  CarriageReturn,  // CR: to the start of this line
  EraseLine,       // ESC [ K: blank from the cursor to the end of the line
  ClearScreen,     // ESC [ 2 J
  Home,            // ESC [ H, ESC [ 1 ; 1 H: the top-left corner
  Colours,         // ESC [ ... m: the colours below from now on
};

// A PC colour 0 to 15 (blue 1, green 2, red 4, bright 8, as console
// attributes have them), or kConsoleDefault: the console's own.
inline constexpr int kConsoleDefault = -1;

struct ConsoleStep {
  ConsoleStepKind Kind = ConsoleStepKind::Text;
  std::string Text;                  // Text
  int Foreground = kConsoleDefault;  // Colours
  int Background = kConsoleDefault;
  bool Reverse = false;  // foreground and background swapped
  bool operator==(const ConsoleStep&) const = default;
};

// Splits output into steps; the colours in force carry over from one call
// to the next. A sequence the viewer does not write, and any other control
// byte, is left out.
class ConsoleStream {
 public:
  std::vector<ConsoleStep> Split(std::string_view bytes);

 private:
  void Select(std::string_view parameters);
  int foreground_ = kConsoleDefault;
  int background_ = kConsoleDefault;
  bool reverse_ = false;
};

}  // namespace visitlog::viewer
