// The keyboard on Windows: key presses from the console's input, taken
// without waiting, and the control handler that gives the console back on
// Ctrl-C, Ctrl-Break and the console's closing.
#include <windows.h>

#include <atomic>
#include <string>

#include "platform/console.h"
#include "platform/key_event_win32.h"
#include "platform/keyboard.h"
#include "platform/keyboard_host.h"

namespace visitlog::keyboard_host {

namespace {

constexpr DWORD kKeyArrivalMilliseconds = 20;

HANDLE input = INVALID_HANDLE_VALUE;
DWORD savedMode = 0;
std::atomic<bool> modeChanged{false};
bool handlerInstalled = false;

void RestoreMode() {
  if (modeChanged.exchange(false)) SetConsoleMode(input, savedMode);
}

// Gives the console back, then lets the default handler end the program as
// it would have ended without this one.
BOOL WINAPI OnControlEvent(DWORD) {
  RestoreMode();
  ConsoleRestoreAfterSignal();
  return FALSE;
}

}  // namespace

void Start() {
  if (input != INVALID_HANDLE_VALUE) return;
  // The console's input itself, as /dev/tty is on POSIX: standard input may
  // be redirected.
  HANDLE console =
      CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  if (!GetConsoleMode(console, &mode)) {
    CloseHandle(console);
    return;
  }
  input = console;
  savedMode = mode;
  handlerInstalled = SetConsoleCtrlHandler(OnControlEvent, TRUE) != 0;
  // Keys one at a time without echo; Ctrl-C stays a control event (processed
  // input), and keys come as key events, not as terminal sequences.
  DWORD keys =
      mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_WINDOW_INPUT |
                                 ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
  keys |= ENABLE_PROCESSED_INPUT;
  if (SetConsoleMode(input, keys)) modeChanged = true;
}

void ReadWaitingBytes(std::string& waiting) {
  // One key at a time, and only when the last is taken: the bytes of two
  // keys (ESC, then "[") must not read as one cursor key's sequence.
  if (input == INVALID_HANDLE_VALUE || !waiting.empty()) return;
  DWORD events = 0;
  if (!GetNumberOfConsoleInputEvents(input, &events)) return;
  // A console that sits on a terminal (Wine's) takes in what was typed only
  // while a reader waits on it: a short wait lets a key typed since the last
  // check arrive. The check runs once a second.
  if (events == 0) WaitForSingleObject(input, kKeyArrivalMilliseconds);
  for (;;) {
    if (!GetNumberOfConsoleInputEvents(input, &events) || events == 0) return;
    INPUT_RECORD record{};
    DWORD read = 0;
    if (!ReadConsoleInputW(input, &record, 1, &read) || read == 0) return;
    char byte = 0;
    if (record.EventType != KEY_EVENT || !KeyEventByte(record.Event.KeyEvent, &byte)) continue;
    waiting += byte;
    return;
  }
}

void ReadSequenceRest(std::string&) {
  // Key events are whole keys: an ESC here is the ESC key.
}

void Restore() {
  RestoreMode();
  if (handlerInstalled) {
    SetConsoleCtrlHandler(OnControlEvent, FALSE);
    handlerInstalled = false;
  }
  if (input != INVALID_HANDLE_VALUE) {
    CloseHandle(input);
    input = INVALID_HANDLE_VALUE;
  }
}

}  // namespace visitlog::keyboard_host

namespace visitlog {

bool KeyEventByte(const KEY_EVENT_RECORD& key, char* byte) {
  if (!key.bKeyDown) return false;
  switch (key.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
      return false;
    case VK_ESCAPE:
      // Some consoles (Wine's) give the ESC key without its character.
      *byte = static_cast<char>(kEscapeKey);
      return true;
    default:
      break;
  }
  wchar_t character = key.uChar.UnicodeChar;
  if (character == 0) {
    *byte = static_cast<char>(kExtendedKey);  // no character, as on the PC
  } else {
    // Only ESC means anything to the program; other characters stand as
    // themselves where they are ASCII.
    *byte = character < 0x80 ? static_cast<char>(character) : '?';
  }
  return true;
}

}  // namespace visitlog
