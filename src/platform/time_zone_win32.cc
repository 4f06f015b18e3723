// The time zone of the local time on Windows (time_zone.h): the system's
// own, which LocalNow takes; TZ does not change it.
#include "platform/time_zone.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace visitlog {

namespace {

std::string Utf8OfWide(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return std::string();
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
  bytes.resize(static_cast<size_t>(size - 1));
  return bytes;
}

}  // namespace

std::string TimeZoneInUse() {
  TIME_ZONE_INFORMATION zone{};
  const DWORD kind = GetTimeZoneInformation(&zone);
  const bool daylight = kind == TIME_ZONE_ID_DAYLIGHT;
  const LONG bias = zone.Bias + (daylight ? zone.DaylightBias : zone.StandardBias);
  char offset[16];
  std::snprintf(offset, sizeof offset, "UTC%c%02ld:%02ld", bias > 0 ? '-' : '+',
                static_cast<long>(std::labs(bias) / 60), static_cast<long>(std::labs(bias) % 60));
  std::string name = Utf8OfWide(daylight ? zone.DaylightName : zone.StandardName);
  if (name.empty()) name = "(unnamed)";
  return "Windows' time zone " + name + ", " + offset;
}

std::string TimeZoneAdvice() {
  return "set Windows' time zone to the board's";
}

std::string TimeZoneHelpLine() {
  return "  (time zone)          Windows' own, which must be the board's; TZ is not used";
}

std::string UnknownTimeZone() {
  // The system's own zone, which Windows always knows; TZ is not used.
  return "";
}

}  // namespace visitlog
