// The terminal bbsview shows a display file on, page by page: everything of
// the viewer that differs between hosts. Each host has its half of this
// header, chosen by file name (terminal_posix.cc); the rest of the viewer is
// the same on every host.
#pragma once

#include <string_view>

namespace visitlog::viewer {

// Whether standard output, and standard input, are a terminal.
bool OutputIsTerminal();
bool InputIsTerminal();

// Whether the terminal on standard output shows colours: not when the user
// asked for none (NO_COLOR set and not empty) or when it cannot show any.
bool TerminalShowsColour();

// The rows of the terminal on standard output; 25 when they cannot be told.
int TerminalRows();

// Waits for one key on standard input, which is a terminal; false when the
// reader wants to stop (q, Q, ESC, Ctrl-C) or the input has ended.
bool WaitForKey();

// Writes the bytes to standard output as they stand (no line ends are
// translated); false when that fails, with errno set.
bool WriteOutput(std::string_view bytes);

}  // namespace visitlog::viewer
