// The PC text console on this host's terminal: 80 columns by 25 rows, the 16
// text colours (foreground 16 to 31 blink), code page 437 characters.
//
// Until the screen is first cleared the console is in line mode: text goes
// out as lines below whatever the terminal shows (banner, help, reports).
// Clearing the screen takes the terminal over as an 80 x 25 screen at its
// top-left corner. When standard output is not a terminal, only line output
// is written, plainly, without escape sequences, and no screen is drawn.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace visitlog {

struct ScreenCell {
  uint8_t Character = ' ';
  uint8_t Foreground = 7;
  uint8_t Background = 0;
};

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

void ConsoleSetColours(int foreground, int background);
// Writes code page 437 text at the cursor in the current colours.
void ConsoleWrite(std::string_view text);
// Ends the current line: the cursor goes to column 1 of the next row.
void ConsoleLineEnd();
void ConsoleClearScreen();
// Rows 1 to 25, columns 1 to 80.
void ConsoleMoveTo(int row, int column);
int ConsoleCursorRow();
int ConsoleCursorColumn();
void ConsoleShowCursor(bool visible);
// Sends the terminal what has changed since the last flush.
void ConsoleFlush();
// Flushes and leaves the terminal as it was found (cursor shown, colours reset).
void ConsoleFinish();

bool ConsoleIsTerminal();
bool ConsoleInScreenMode();
// The screen model, for tests and for the renderer.
const ScreenCell& ConsoleCell(int row, int column);

// Test seam: send the console's output to `sink` instead of standard output,
// as if standard output were a terminal (`terminal`) or not; resets all state.
void ConsoleCaptureForTest(std::string* sink, bool terminal);

}  // namespace visitlog
