// The Win32 console calls the console's renderer and the pager's terminal
// (terminal_win32.cc) make, behind one small interface so that tests can put
// a recording console in their place (a test run under Wine has no console
// of its own).
//
// Two buffers take part: the sysop's console, which standard output writes
// to (line mode), and a screen buffer of the program's own, made active for
// screen mode so that the sysop's console comes back unchanged afterwards,
// as a terminal's alternate screen does.
#pragma once

#include <windows.h>

#include <string_view>

namespace visitlog {

class Win32ConsoleDevice {
 public:
  virtual ~Win32ConsoleDevice() = default;

  // The sysop's console: its buffer, cursor and window.
  virtual bool LineInfo(CONSOLE_SCREEN_BUFFER_INFO* info) = 0;
  virtual void LineAttribute(WORD attribute) = 0;
  // Text at the cursor (the cursor moves on, "\r\n" ends a line); false
  // when the console did not take it all, with the console's error in
  // GetLastError.
  virtual bool LineWrite(std::wstring_view text) = 0;
  virtual void LineCursor(COORD position) = 0;
  // Blanks `count` cells from `from` on in `attribute`; the cursor stays.
  virtual void LineFill(COORD from, DWORD count, WORD attribute) = 0;

  // Makes a screen buffer of `size` cells the active one; false when the
  // console refuses one (the screen is then drawn on the sysop's console).
  virtual bool OpenScreen(COORD size) = 0;
  // Fills the whole screen buffer with blanks of `attribute`.
  virtual void ScreenFill(WORD attribute) = 0;
  // Cells of `size` from `cells` into `region` of the screen buffer.
  virtual void ScreenCells(const CHAR_INFO* cells, COORD size, SMALL_RECT region) = 0;
  virtual void ScreenCursor(COORD position) = 0;
  // Makes the sysop's console active again and closes the screen buffer.
  virtual void CloseScreen() = 0;

  // The cursor of the active buffer.
  virtual void CursorVisible(bool visible) = 0;
  // Gives the sysop's console the attribute and cursor it had at the start
  // and makes it active; safe from the console's control handler thread.
  virtual void RestoreSaved() = 0;
};

// The real console of standard output; null when standard output is not one.
Win32ConsoleDevice* RealConsoleDevice();

}  // namespace visitlog
