// The keyboard on Windows: key presses from the console's input, handed
// on without waiting, and the control handler that gives the console back
// on Ctrl-C, Ctrl-Break and the console's closing.
#include "platform/keyboard.h"

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "platform/console.h"
#include "platform/keyboard_host.h"
#include "platform/keyboard_win32.h"

namespace visitlog::keyboard_host {

namespace {

constexpr size_t kMostWaitingKeys = 4096;
constexpr DWORD kRecordsAtOnce = 32;

HANDLE input = INVALID_HANDLE_VALUE;
DWORD savedMode = 0;
std::atomic<bool> modeChanged{false};
bool handlerInstalled = false;

// A thread of the keyboard's own waits on the console's input and takes the
// key presses into `keys` as they come. A console that sits on a terminal
// (Wine's) takes in what is typed only while a reader waits on it, and
// echoes it otherwise; with the wait always there, every key arrives at
// once and nothing is echoed.
HANDLE reader = nullptr;
HANDLE stopReader = nullptr;
std::mutex keysLock;
std::condition_variable keysCame;  // a key press was taken, or the reader ended
std::string keys;                  // key presses taken from the console, not yet handed on
bool readerEnded = false;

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

// Takes key presses until asked to stop or the console is gone.
void TakeKeys() {
  HANDLE handles[2] = {stopReader, input};
  for (;;) {
    DWORD which = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    if (which != WAIT_OBJECT_0 + 1) return;
    DWORD events = 0;
    if (!GetNumberOfConsoleInputEvents(input, &events)) return;
    if (events == 0) {
      // Signalled with nothing queued: no spinning on it.
      if (WaitForSingleObject(stopReader, 10) == WAIT_OBJECT_0) return;
      continue;
    }
    INPUT_RECORD records[kRecordsAtOnce];
    DWORD read = 0;
    if (!ReadConsoleInputW(input, records, events < kRecordsAtOnce ? events : kRecordsAtOnce,
                           &read)) {
      return;
    }
    bool took = false;
    {
      std::lock_guard<std::mutex> guard(keysLock);
      for (DWORD i = 0; i < read; ++i) {
        char byte = 0;
        if (records[i].EventType != KEY_EVENT || !KeyEventByte(records[i].Event.KeyEvent, &byte)) {
          continue;
        }
        if (keys.size() < kMostWaitingKeys) keys += byte;
        took = true;
      }
    }
    if (took) keysCame.notify_all();
  }
}

DWORD WINAPI ReadKeys(void*) {
  TakeKeys();
  {
    std::lock_guard<std::mutex> guard(keysLock);
    readerEnded = true;
  }
  keysCame.notify_all();
  return 0;
}

void StartReader() {
  readerEnded = false;
  stopReader = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (stopReader == nullptr) return;
  reader = CreateThread(nullptr, 0, ReadKeys, nullptr, 0, nullptr);
  if (reader == nullptr) {
    CloseHandle(stopReader);
    stopReader = nullptr;
  }
}

void StopReader() {
  if (reader == nullptr) return;
  SetEvent(stopReader);
  WaitForSingleObject(reader, INFINITE);
  CloseHandle(reader);
  CloseHandle(stopReader);
  reader = nullptr;
  stopReader = nullptr;
  std::lock_guard<std::mutex> guard(keysLock);
  keys.clear();
}

}  // namespace

void Start(ControlC controlC) {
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
  // Keys one at a time without echo, as key events, not as terminal
  // sequences; Ctrl-C is a control event (processed input) unless it is to
  // be a key.
  DWORD keyMode =
      mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_WINDOW_INPUT |
                                 ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
  if (controlC == ControlC::IsAKey) {
    keyMode &= ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT);
  } else {
    keyMode |= ENABLE_PROCESSED_INPUT;
  }
  if (SetConsoleMode(input, keyMode)) modeChanged = true;
  StartReader();
}

void ReadWaitingBytes(std::string& waiting) {
  // One key at a time, and only when the last is taken: the bytes of two
  // keys (ESC, then "[") must not read as one cursor key's sequence.
  if (!waiting.empty()) return;
  std::lock_guard<std::mutex> guard(keysLock);
  if (keys.empty()) return;
  waiting += keys[0];
  keys.erase(0, 1);
}

bool WaitForBytes(std::string& waiting) {
  if (reader == nullptr) return false;
  std::unique_lock<std::mutex> lock(keysLock);
  keysCame.wait(lock, [] { return !keys.empty() || readerEnded; });
  if (keys.empty()) return false;
  waiting += keys[0];
  keys.erase(0, 1);
  return true;
}

void ReadSequenceRest(std::string&) {
  // Key events are whole keys: an ESC here is the ESC key.
}

void Restore() {
  StopReader();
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
