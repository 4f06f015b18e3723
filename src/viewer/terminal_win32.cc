// The terminal on Windows: the Win32 console. The viewer's output (UTF-8
// text and a few ANSI sequences) is shown with the console's own calls, as
// the door's console does: the text in UTF-16, so every code page 437 glyph
// shows whatever code page the console is set to, the colours as the
// console's attributes (the same bits as the PC's), clearing and erasing by
// filling cells. No escape sequence reaches the console, so any Windows
// console shows it. Keys come from the console, one at a time, unechoed;
// Ctrl-C is a key while the viewer waits for one, and at any other moment
// the console's colours are put back before Windows ends the program.
// Written to a file or a pipe, the bytes go out as they stand.
#include "viewer/terminal.h"

#include <windows.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/wide_text_win32.h"
#include "viewer/console_stream.h"

namespace visitlog::viewer {

namespace {

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

HANDLE Output() {
  return GetStdHandle(STD_OUTPUT_HANDLE);
}

// The console's colours as the viewer found them, put back by a colour
// reset and when Ctrl-C or Ctrl-Break ends the program.
std::atomic<WORD> foundAttribute{0x07};
bool found = false;
ConsoleStream stream;

BOOL WINAPI PutColoursBack(DWORD /*event*/) {
  SetConsoleTextAttribute(Output(), foundAttribute.load());
  return FALSE;  // Windows ends the program as it would have
}

void FindConsole(HANDLE out) {
  if (found) return;
  found = true;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(out, &info)) foundAttribute = info.wAttributes;
  SetConsoleCtrlHandler(PutColoursBack, TRUE);
}

WORD AttributeOf(const ConsoleStep& step) {
  const WORD base = foundAttribute.load();
  WORD foreground =
      step.Foreground == kConsoleDefault ? (base & 0x0F) : static_cast<WORD>(step.Foreground & 15);
  WORD background = step.Background == kConsoleDefault ? ((base >> 4) & 0x0F)
                                                       : static_cast<WORD>(step.Background & 15);
  if (step.Reverse) std::swap(foreground, background);
  return static_cast<WORD>(foreground | (background << 4));
}

bool WriteWide(HANDLE out, const std::wstring& text) {
  size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    if (!WriteConsoleW(out, text.data() + done, static_cast<DWORD>(text.size() - done), &written,
                       nullptr) ||
        written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

// Blanks `count` cells from `from` in the colours in use.
void Blank(HANDLE out, COORD from, DWORD count) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(out, &info)) return;
  DWORD done = 0;
  FillConsoleOutputCharacterW(out, L' ', count, from, &done);
  FillConsoleOutputAttribute(out, info.wAttributes, count, from, &done);
}

bool Perform(HANDLE out, const ConsoleStep& step) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  switch (step.Kind) {
    case ConsoleStepKind::Text:
      return WriteWide(out, Utf8ToWide(step.Text));
    case ConsoleStepKind::LineEnd:
      return WriteWide(out, L"\r\n");
    case ConsoleStepKind::CarriageReturn:
      if (GetConsoleScreenBufferInfo(out, &info)) {
        SetConsoleCursorPosition(out, {0, info.dwCursorPosition.Y});
      }
      return true;
    case ConsoleStepKind::EraseLine:
      if (GetConsoleScreenBufferInfo(out, &info) && info.dwSize.X > info.dwCursorPosition.X) {
        Blank(out, info.dwCursorPosition,
              static_cast<DWORD>(info.dwSize.X - info.dwCursorPosition.X));
      }
      return true;
    case ConsoleStepKind::ClearScreen:
      // The window's rows, which are the screen the reader sees.
      if (GetConsoleScreenBufferInfo(out, &info)) {
        const SHORT rows = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
        Blank(out, {0, info.srWindow.Top},
              static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(rows));
      }
      return true;
    case ConsoleStepKind::Home:
      if (GetConsoleScreenBufferInfo(out, &info)) {
        SetConsoleCursorPosition(out, {info.srWindow.Left, info.srWindow.Top});
      }
      return true;
    case ConsoleStepKind::Colours:
      SetConsoleTextAttribute(out, AttributeOf(step));
      return true;
  }
  return true;
}

bool IsModifierKey(WORD key) {
  return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_CAPITAL ||
         key == VK_NUMLOCK || key == VK_SCROLL || key == VK_LWIN || key == VK_RWIN;
}

}  // namespace

bool OutputIsTerminal() {
  return IsConsole(Output());
}

bool InputIsTerminal() {
  return IsConsole(GetStdHandle(STD_INPUT_HANDLE));
}

bool TerminalShowsColour() {
  // The console always has its 16 colours; only the reader can ask for none.
  const char* noColour = std::getenv("NO_COLOR");
  return noColour == nullptr || *noColour == '\0';
}

int TerminalRows() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(Output(), &info)) {
    const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    if (rows >= 3) return rows;
  }
  return 25;
}

bool WaitForKey() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD saved = 0;
  const bool console = GetConsoleMode(in, &saved) != 0;
  // Keys one at a time, unechoed, Ctrl-C a key like any other.
  if (console) {
    SetConsoleMode(in, saved & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                                   ENABLE_PROCESSED_INPUT));
  }
  bool goOn = false;
  for (;;) {
    INPUT_RECORD record{};
    DWORD got = 0;
    if (!ReadConsoleInputW(in, &record, 1, &got) || got == 0) break;
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    if (IsModifierKey(record.Event.KeyEvent.wVirtualKeyCode)) continue;
    // Some consoles (Wine's) give the ESC key without its character.
    const wchar_t key = record.Event.KeyEvent.wVirtualKeyCode == VK_ESCAPE
                            ? L'\x1b'
                            : record.Event.KeyEvent.uChar.UnicodeChar;
    goOn = key != L'q' && key != L'Q' && key != L'\x1b' && key != 3;
    break;
  }
  if (console) SetConsoleMode(in, saved);
  return goOn;
}

bool WriteOutput(std::string_view bytes) {
  HANDLE out = Output();
  if (!IsConsole(out)) {
    while (!bytes.empty()) {
      DWORD written = 0;
      if (!WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
          written == 0) {
        errno = EIO;
        return false;
      }
      bytes.remove_prefix(written);
    }
    return true;
  }
  FindConsole(out);
  for (const ConsoleStep& step : stream.Split(bytes)) {
    if (!Perform(out, step)) {
      errno = EIO;
      return false;
    }
  }
  return true;
}

}  // namespace visitlog::viewer
