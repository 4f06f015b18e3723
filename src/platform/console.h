// The PC text console on this host's terminal: 80 columns by 25 rows, the 16
// text colours (foreground 16 to 31 blink), code page 437 characters.
//
// Until the screen is first cleared the console is in line mode: text goes
// out as lines below whatever the terminal shows (banner, help, reports, the
// quiet line). The current line is kept as cells, so that moving back along
// it (the quiet line's propeller) rewrites single cells: on a terminal with
// cursor-column sequences, and when standard output is not a terminal by
// writing the line once, in its final state, at its line end. Rows are not
// addressed in line mode: a move changes the column of the current line.
//
// Clearing the screen takes the terminal over as an 80 x 25 screen at its
// top-left corner (screen mode, autowrap off, so the last cell of row 25
// never scrolls). Writing changes a model of the cells; ConsoleFlush sends
// the terminal only the cells that changed since the last flush.
//
// When standard output is not a terminal, only line output is written,
// without escape sequences; clearing does nothing and no screen is drawn.
// Every byte is shown as its code page 437 glyph: control bytes never reach
// the terminal as control codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace visitlog {

struct ScreenCell {
  uint8_t Character = ' ';
  uint8_t Foreground = 7;
  uint8_t Background = 0;
  bool operator==(const ScreenCell&) const = default;
};

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

void ConsoleSetColours(int foreground, int background);
// Writes code page 437 text at the cursor in the current colours. In screen
// mode text past column 80 goes on at column 1 of the next row, and is cut
// on row 25.
void ConsoleWrite(std::string_view text);
// Ends the current line: the cursor goes to column 1 of the next row (in
// screen mode a line end on row 25 moves the screen up one row).
void ConsoleLineEnd();
void ConsoleClearScreen();
// Rows 1 to 25, columns 1 to 80 (in line mode only the column counts).
void ConsoleMoveTo(int row, int column);
int ConsoleCursorRow();
int ConsoleCursorColumn();
void ConsoleShowCursor(bool visible);
// Sends the terminal what has changed since the last flush.
void ConsoleFlush();
// Flushes and leaves the terminal as it was found (cursor shown, colours
// reset, autowrap on, the full screen left for the terminal's normal one);
// a line not yet ended is written as it stands.
void ConsoleFinish();
// A message meant to stay (the halt message): the full screen is the
// terminal's alternate one and goes away at ConsoleFinish, so a line kept
// here while it is shown is written again on the normal screen after it.
void ConsoleKeepLine(std::string_view text);
// For a signal handler: puts the terminal's cursor, colours and autowrap
// back with one write; async-signal-safe.
void ConsoleRestoreAfterSignal();
// For a signal handler, after a stop: hides the cursor and turns autowrap off
// again where the program had them so, with one write, and has the next
// flush paint the whole screen (the shell wrote over it meanwhile). POSIX
// hosts only need it; on Windows it does nothing.
void ConsoleRetakeAfterSignal();

bool ConsoleIsTerminal();
bool ConsoleInScreenMode();
// The screen model, for tests and for the renderer.
const ScreenCell& ConsoleCell(int row, int column);

// Test seam: send the console's output to `sink` instead of standard output,
// as if standard output were a terminal (`terminal`) or not; resets all state.
void ConsoleCaptureForTest(std::string* sink, bool terminal);

}  // namespace visitlog
