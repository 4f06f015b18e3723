// The terminal a pager shows its pages on (bbsview): standard output and
// standard input, how many rows the terminal shows, and the pager's output,
// UTF-8 text with the few ANSI sequences a pager writes (colours and reverse
// video, clear the screen, cursor home, erase to the end of the line; see
// ansi_steps.h). Keys come from the keyboard (keyboard.h).
//
// POSIX: the bytes go to standard output as they stand; the terminal takes
// the sequences itself. Windows: on the Win32 console the text is shown in
// UTF-16, so every code page 437 glyph shows whatever code page the console
// is set to, and each sequence is performed with the console's own calls
// (the console device of console_device_win32.h): the colours as the
// console's attributes, clearing and erasing by filling cells. No escape
// sequence reaches the console, so any Windows console shows it. Ctrl-C at
// any moment puts the console's colours back before Windows ends the
// program. Written to a file or a pipe, the bytes go out as they stand.
#pragma once

#include <string>
#include <string_view>

#include "platform/failure.h"

namespace visitlog {

// Whether standard output, and standard input, are a terminal.
bool OutputIsTerminal();
bool InputIsTerminal();

// The rows of the terminal on standard output; 25 when they cannot be told.
int TerminalRows();

// Writes the bytes to standard output (no line ends are translated): the
// empty failure, or the failure with the host's reason (no host path).
FileFailure WriteOutputBytes(std::string_view bytes);

// Reads standard input to its end into *bytes, as they stand (no line ends
// are translated, a Ctrl-Z byte is data): the empty failure, or the failure
// with the host's reason (no host path).
FileFailure ReadInputBytes(std::string* bytes);

}  // namespace visitlog
