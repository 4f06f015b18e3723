// Terminal output as steps for a console that takes no escape sequences
// (the Win32 console, terminal_win32.cc): a pager writes UTF-8 text with a
// few ANSI sequences (colours and reverse video, clear the screen, cursor
// home, erase to the end of the line), and such a console shows the text
// and performs each sequence with calls of its own. The same on every host,
// so that it is tested on every host.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace visitlog {

enum class AnsiStepKind {
  Text,            // UTF-8 text without control bytes
  LineEnd,         // LF: to the start of the next line
  CarriageReturn,  // CR: to the start of this line
  EraseLine,       // ESC [ K: blank from the cursor to the end of the line
  ClearScreen,     // ESC [ 2 J
  Home,            // ESC [ H, ESC [ 1 ; 1 H: the top-left corner
  Colours,         // ESC [ ... m: the colours below from now on
};

// A PC colour 0 to 15 (blue 1, green 2, red 4, bright 8, as console
// attributes have them), or kAnsiDefaultColour: the console's own.
inline constexpr int kAnsiDefaultColour = -1;

struct AnsiStep {
  AnsiStepKind Kind = AnsiStepKind::Text;
  std::string Text;                     // Text
  int Foreground = kAnsiDefaultColour;  // Colours
  int Background = kAnsiDefaultColour;
  bool Reverse = false;  // foreground and background swapped
  bool operator==(const AnsiStep&) const = default;
};

// Splits output into steps; the colours in force carry over from one call
// to the next. A sequence the viewer does not write, and any other control
// byte, is left out.
class AnsiSplitter {
 public:
  std::vector<AnsiStep> Split(std::string_view bytes);

 private:
  void Select(std::string_view parameters);
  int foreground_ = kAnsiDefaultColour;
  int background_ = kAnsiDefaultColour;
  bool reverse_ = false;
};

}  // namespace visitlog
