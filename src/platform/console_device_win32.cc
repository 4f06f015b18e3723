// The real Win32 console behind the renderer's device interface.
#include "platform/console_device_win32.h"

#include <windows.h>

#include <atomic>

namespace visitlog {

namespace {

// Carries out the renderer's device calls on two console buffers: the one standard output had at
// the start, and a second one opened for screen mode. Attach must succeed first, as it stores the
// handle, colours and cursor that the other calls use and RestoreSaved puts back. OpenScreen
// redirects the Screen calls to the new buffer until CloseScreen; without one they draw on the
// first buffer.
class RealDevice final : public Win32ConsoleDevice {
 public:
  // Takes the console of standard output; false when it is not one.
  bool Attach() {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails on a handle that is no console, so output redirected to a file or pipe
    // ends here.
    if (out == nullptr || out == INVALID_HANDLE_VALUE || !GetConsoleMode(out, &mode)) return false;
    line_ = out;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(line_, &info)) savedAttribute_ = info.wAttributes;
    GetConsoleCursorInfo(line_, &savedCursor_);
    // Windows accepts cursor sizes from 1 to 100 only; with 0 kept, later SetConsoleCursorInfo
    // calls would fail.
    if (savedCursor_.dwSize == 0) savedCursor_ = {25, TRUE};
    return true;
  }

  bool LineInfo(CONSOLE_SCREEN_BUFFER_INFO* info) override {
    return GetConsoleScreenBufferInfo(line_, info) != 0;
  }
  void LineAttribute(WORD attribute) override { SetConsoleTextAttribute(line_, attribute); }
  bool LineWrite(std::wstring_view text) override {
    // One call may take only part of the text: if 300 of 1000 characters are written, the next
    // round starts at character 300.
    while (!text.empty()) {
      DWORD written = 0;
      if (!WriteConsoleW(line_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
        return false;
      }
      if (written == 0) {
        // A call that succeeds but writes nothing would repeat forever, and it sets no error of
        // its own for the caller to read.
        SetLastError(ERROR_WRITE_FAULT);
        return false;
      }
      text.remove_prefix(written);
    }
    return true;
  }
  void LineCursor(COORD position) override { SetConsoleCursorPosition(line_, position); }
  void LineFill(COORD from, DWORD count, WORD attribute) override {
    DWORD done = 0;
    FillConsoleOutputCharacterW(line_, L' ', count, from, &done);
    FillConsoleOutputAttribute(line_, attribute, count, from, &done);
  }

  bool OpenScreen(COORD size) override {
    HANDLE screen =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (screen == INVALID_HANDLE_VALUE) return false;
    SetConsoleScreenBufferSize(screen, size);
    if (!SetConsoleActiveScreenBuffer(screen)) {
      CloseHandle(screen);
      return false;
    }
    // Stored only once the buffer is active, so after a refusal Screen() still gives line_.
    screen_ = screen;
    screenActive_ = true;
    return true;
  }
  void ScreenFill(WORD attribute) override {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(Screen(), &info)) return;
    // Counts the buffer's actual size: 80 by 25 gives 2000 cells.
    DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD done = 0;
    FillConsoleOutputCharacterW(Screen(), L' ', cells, {0, 0}, &done);
    FillConsoleOutputAttribute(Screen(), attribute, cells, {0, 0}, &done);
  }
  void ScreenCells(const CHAR_INFO* cells, COORD size, SMALL_RECT region) override {
    WriteConsoleOutputW(Screen(), cells, size, {0, 0}, &region);
  }
  void ScreenCursor(COORD position) override { SetConsoleCursorPosition(Screen(), position); }
  void CloseScreen() override {
    if (screen_ == nullptr) return;
    screenActive_ = false;
    SetConsoleActiveScreenBuffer(line_);
    CloseHandle(screen_);
    screen_ = nullptr;
  }

  void CursorVisible(bool visible) override {
    // Starts from the saved cursor so that only visibility changes, not its size.
    CONSOLE_CURSOR_INFO cursor = savedCursor_;
    cursor.bVisible = visible ? TRUE : FALSE;
    SetConsoleCursorInfo(screenActive_ ? screen_ : line_, &cursor);
  }
  void RestoreSaved() override {
    // Only calls on handles that stay open: the control handler's thread
    // may run this while the program's thread draws.
    screenActive_ = false;
    // screen_ stays set and open here, so a later CloseScreen can still close it.
    SetConsoleActiveScreenBuffer(line_);
    SetConsoleTextAttribute(line_, savedAttribute_);
    SetConsoleCursorInfo(line_, &savedCursor_);
  }

 private:
  HANDLE Screen() const { return screen_ != nullptr ? screen_ : line_; }

  HANDLE line_ = nullptr;
  HANDLE screen_ = nullptr;
  std::atomic<bool> screenActive_{false};
  WORD savedAttribute_ = 0x07;
  CONSOLE_CURSOR_INFO savedCursor_{25, TRUE};
};

}  // namespace

Win32ConsoleDevice* RealConsoleDevice() {
  static RealDevice device;
  // Attach runs on the first call only; later calls reuse its result, even a failure.
  static bool attached = device.Attach();
  return attached ? &device : nullptr;
}

}  // namespace visitlog
