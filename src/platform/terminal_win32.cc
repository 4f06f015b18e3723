// The pager's terminal on Windows (terminal.h): on the Win32 console the
// output's steps (ansi_steps.h) are performed on the console device the
// door's console draws with; to a file or a pipe the bytes go out as they
// stand.
#include "platform/terminal.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <utility>

#include "platform/ansi_steps.h"
#include "platform/console_device_win32.h"
#include "platform/failure_host.h"
#include "platform/terminal_win32.h"
#include "platform/wide_text_win32.h"

namespace visitlog {

namespace {

// The console the pager draws on: the real one of standard output, or a
// test's.
Win32ConsoleDevice* testDevice = nullptr;
Win32ConsoleDevice* drawnOn = nullptr;

// The console's colours as the pager found them, which stand for the
// sequences' default colours.
WORD foundAttribute = 0x07;
AnsiSplitter splitter;

Win32ConsoleDevice* Device() {
  return testDevice != nullptr ? testDevice : RealConsoleDevice();
}

std::atomic<Win32ConsoleDevice*> toRestore{nullptr};

BOOL WINAPI PutColoursBack(DWORD /*event*/) {
  if (Win32ConsoleDevice* device = toRestore.load()) device->RestoreSaved();
  return FALSE;  // Windows ends the program as it would have
}

// The first write to a console finds its colours and has Ctrl-C and
// Ctrl-Break put them back.
void FindConsole(Win32ConsoleDevice* device) {
  if (drawnOn == device) return;
  drawnOn = device;
  splitter = AnsiSplitter{};
  CONSOLE_SCREEN_BUFFER_INFO info{};
  foundAttribute = device->LineInfo(&info) ? info.wAttributes : WORD{0x07};
  if (device == testDevice) return;
  toRestore = device;
  SetConsoleCtrlHandler(PutColoursBack, TRUE);
}

WORD AttributeOf(const AnsiStep& step) {
  WORD foreground = step.Foreground == kAnsiDefaultColour ? static_cast<WORD>(foundAttribute & 0x0F)
                                                          : static_cast<WORD>(step.Foreground & 15);
  WORD background = step.Background == kAnsiDefaultColour
                        ? static_cast<WORD>((foundAttribute >> 4) & 0x0F)
                        : static_cast<WORD>(step.Background & 15);
  if (step.Reverse) std::swap(foreground, background);
  return static_cast<WORD>(foreground | (background << 4));
}

// False when the console did not take the text, with its error in
// GetLastError.
bool Perform(Win32ConsoleDevice& device, const AnsiStep& step) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  switch (step.Kind) {
    case AnsiStepKind::Text:
      return device.LineWrite(Utf8ToWide(step.Text));
    case AnsiStepKind::LineEnd:
      return device.LineWrite(L"\r\n");
    case AnsiStepKind::CarriageReturn:
      if (device.LineInfo(&info)) device.LineCursor({0, info.dwCursorPosition.Y});
      return true;
    case AnsiStepKind::EraseLine:
      if (device.LineInfo(&info) && info.dwSize.X > info.dwCursorPosition.X) {
        device.LineFill(info.dwCursorPosition,
                        static_cast<DWORD>(info.dwSize.X - info.dwCursorPosition.X),
                        info.wAttributes);
      }
      return true;
    case AnsiStepKind::ClearScreen:
      // The window's rows, which are the screen the reader sees.
      if (device.LineInfo(&info)) {
        const SHORT rows = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
        device.LineFill({0, info.srWindow.Top},
                        static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(rows),
                        info.wAttributes);
      }
      return true;
    case AnsiStepKind::Home:
      if (device.LineInfo(&info)) device.LineCursor({info.srWindow.Left, info.srWindow.Top});
      return true;
    case AnsiStepKind::Colours:
      device.LineAttribute(AttributeOf(step));
      return true;
  }
  return true;
}

// The console's error for a write it did not take, or 57 when it gave none.
FileFailure ConsoleWriteFailure() {
  const DWORD error = GetLastError();
  return error != ERROR_SUCCESS ? FailureFromWindowsError(error) : FailureOf(kIoError);
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

bool OutputIsTerminal() {
  return Device() != nullptr;
}

bool InputIsTerminal() {
  return IsConsole(GetStdHandle(STD_INPUT_HANDLE));
}

int TerminalRows() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (Win32ConsoleDevice* device = Device(); device != nullptr && device->LineInfo(&info)) {
    const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    if (rows >= 3) return rows;
  }
  return 25;
}

FileFailure WriteOutputBytes(std::string_view bytes) {
  Win32ConsoleDevice* device = Device();
  if (device == nullptr) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    while (!bytes.empty()) {
      DWORD written = 0;
      if (!WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
        return FailureFromWindowsError(GetLastError());
      }
      if (written == 0) return FailureOf(kIoError);
      bytes.remove_prefix(written);
    }
    return {};
  }
  FindConsole(device);
  for (const AnsiStep& step : splitter.Split(bytes)) {
    SetLastError(ERROR_SUCCESS);
    if (!Perform(*device, step)) return ConsoleWriteFailure();
  }
  return {};
}

FileFailure ReadInputBytes(std::string* bytes) {
  bytes->clear();
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  char piece[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(in, piece, sizeof piece, &got, nullptr)) {
      const DWORD error = GetLastError();
      // The writing end of a pipe closed: the input's end.
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return {};
      return FailureFromWindowsError(error);
    }
    if (got == 0) return {};
    bytes->append(piece, got);
  }
}

void TerminalUseDeviceForTest(Win32ConsoleDevice* device) {
  testDevice = device;
  drawnOn = nullptr;
}

}  // namespace visitlog
