// The host's half of the console: every function console_posix.cc (terminal
// escape sequences) and console_win32.cc (the Win32 console) implement, the
// renderer behind the host-neutral model (console.cc). The model keeps what
// the program has written; the renderer keeps what the screen shows and
// sends the difference. Only the console files include this header.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace visitlog {

using ScreenRows = std::array<std::array<ScreenCell, kScreenColumns>, kScreenRows>;

struct ConsoleModel {
  bool Terminal = false;        // standard output is the host's console
  std::string* Sink = nullptr;  // tests only: output goes here instead
  bool ScreenMode = false;
  bool CursorVisible = true;
  int Foreground = 7;
  int Background = 0;
  int Row = 1;
  int Column = 1;
  // Line mode: the current line as it stands.
  std::vector<ScreenCell> Line;
  // Screen mode: the 80 x 25 cells.
  ScreenRows Cells{};
};

namespace console_host {

// Whether standard output is the host's console; asked once.
bool OutputIsConsole();
// Forgets everything the renderer knows (a test's fresh console).
void Reset();
// Queues bytes of plain line output (standard output not a console).
void QueuePlain(std::string_view bytes);
// Console only: sends what changed in the model (line or screen mode).
void Render(const ConsoleModel& model);
// Console only, line mode: shows the current line and goes to the next one.
void EndLine(const ConsoleModel& model);
// Console only: takes the console over as the 80 x 25 screen.
void EnterScreenMode(const ConsoleModel& model);
// Console only, screen mode: clears it in the model's current colours.
void ClearScreen(const ConsoleModel& model);
void ShowCursor(bool visible);
// Console only: puts the console back as it was found.
void Restore(const ConsoleModel& model);
// Writes what is queued to standard output (or the test's sink).
void Send(const ConsoleModel& model);
// ConsoleRestoreAfterSignal and ConsoleRetakeAfterSignal (console.h) of
// this host; async-signal-safe.
void RestoreAfterSignal();
void RetakeAfterSignal();

}  // namespace console_host
}  // namespace visitlog
