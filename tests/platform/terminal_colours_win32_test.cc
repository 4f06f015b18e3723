// On Windows the console always shows the 16 PC colours: there is no
// terminfo, and TERM says nothing about the console; only NO_COLOR counts.
#include "platform/terminal_colours.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace visitlog {
namespace {

TEST(TerminalColoursWin32Test, OnlyNoColorTurnsColoursOff) {
  struct Case {
    const char* NoColor;
    const char* Term;
    bool Colour;
  };
  const Case cases[] = {
      {"", "", true},        {"", "dumb", true},  {"", "vt100", true},
      {"1", "xterm", false}, {"", "xterm", true},
  };
  for (const Case& c : cases) {
    _putenv_s("NO_COLOR", c.NoColor);
    _putenv_s("TERM", c.Term);
    EXPECT_EQ(ColoursAllowed(), c.Colour) << c.NoColor << " " << c.Term;
    EXPECT_EQ(TerminalShowsColour(), c.Colour) << c.NoColor << " " << c.Term;
  }
  _putenv_s("NO_COLOR", "");
  _putenv_s("TERM", "");
  EXPECT_EQ(TerminfoColours("xterm-256color"), std::nullopt);
}

}  // namespace
}  // namespace visitlog
