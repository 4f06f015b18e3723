/*
 * Converts texts between the program's bytes and UTF-16 in two calls each, one to measure and one
 * to fill; empty text returns early, since the API refuses a length of 0.
 */
#include "platform/wide_text_win32.h"

#include <windows.h>

namespace visitlog {

namespace {

constexpr UINT kBoardCodePage = 437;

}  // namespace

std::wstring HostTextToWide(std::string_view text) {
  if (text.empty()) return {};
  int size = static_cast<int>(text.size());
  // The length is passed, so the view needs no terminating null and none is counted in the result.
  int length = MultiByteToWideChar(kBoardCodePage, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(kBoardCodePage, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string WideToHostText(std::wstring_view text) {
  if (text.empty()) return {};
  int size = static_cast<int>(text.size());
  int length =
      WideCharToMultiByte(kBoardCodePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(kBoardCodePage, 0, text.data(), size, bytes.data(), length, nullptr, nullptr);
  return bytes;
}

std::wstring Utf8ToWide(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  // A failed measurement gives 0, which makes an empty string and skips the second call.
  std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

}  // namespace visitlog
