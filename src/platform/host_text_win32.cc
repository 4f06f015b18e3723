// Text for people on Windows: CR LF line ends and the console's output code
// page where it is not a console; a console is given the characters.
#include "platform/host_text.h"

#include <windows.h>

#include <string>

#include "platform/wide_text_win32.h"

namespace visitlog {

namespace {

// The text's characters with CR LF line ends, and "?" for every other
// control character.
std::wstring WideLines(std::string_view text) {
  std::wstring wide;
  for (wchar_t c : Utf8ToWide(text)) {
    if (c == L'\n') {
      wide += L"\r\n";
    } else {
      wide += (c < 0x20 || c == 0x7f) ? L'?' : c;
    }
  }
  return wide;
}

// The code page of text written where no console shows it.
UINT OutputCodePage() {
  if (UINT console = GetConsoleOutputCP(); console != 0) return console;
  if (UINT oem = GetOEMCP(); oem != 0) return oem;
  return 437;
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

}  // namespace

std::string HostText(std::string_view text) {
  const std::wstring wide = WideLines(text);
  if (wide.empty()) return std::string();
  const UINT codePage = OutputCodePage();
  // No "best fit": it would give a glyph's look-alike control byte (U+2190,
  // the glyph shown for ESC, becomes byte 27 in code page 437).
  const DWORD flags = codePage == CP_UTF8 || codePage == CP_UTF7 ? 0 : WC_NO_BEST_FIT_CHARS;
  const char* unknown = flags == 0 ? nullptr : "?";
  const int size = WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, unknown, nullptr);
  std::string bytes(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) {
    WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), bytes.data(),
                        size, unknown, nullptr);
  }
  // A code page may still map a character to a control byte of its own.
  for (char& byte : bytes) {
    const unsigned char b = static_cast<unsigned char>(byte);
    if ((b < 0x20 && b != '\r' && b != '\n') || b == 0x7f) byte = '?';
  }
  return bytes;
}

std::string HostCsvText(std::string_view csv) {
  std::string bytes = "\xEF\xBB\xBF";
  bytes.reserve(csv.size() + csv.size() / 32 + 3);
  for (char c : csv) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return bytes;
}

namespace {

void WriteStandardStream(DWORD which, std::string_view text) {
  HANDLE stream = GetStdHandle(which);
  if (stream == nullptr || stream == INVALID_HANDLE_VALUE) return;
  if (IsConsole(stream)) {
    const std::wstring wide = WideLines(text);
    DWORD written = 0;
    WriteConsoleW(stream, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  const std::string bytes = HostText(text);
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    if (!WriteFile(stream, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written,
                   nullptr) ||
        written == 0) {
      return;  // a stream that went away: nothing else to tell it by
    }
    done += written;
  }
}

}  // namespace

void WriteStandardError(std::string_view text) {
  WriteStandardStream(STD_ERROR_HANDLE, text);
}

void WriteStandardOutput(std::string_view text) {
  WriteStandardStream(STD_OUTPUT_HANDLE, text);
}

}  // namespace visitlog
