#include "platform/clock.h"

#include <windows.h>

namespace visitlog {

LocalDateTime LocalNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  LocalDateTime result;
  result.Year = now.wYear;
  result.Month = now.wMonth;
  result.Day = now.wDay;
  result.Hour = now.wHour;
  result.Minute = now.wMinute;
  result.Second = now.wSecond;
  result.Fraction = static_cast<double>(now.wMilliseconds) / 1e3;
  return result;
}

double MonotonicSeconds() {
  static const double kTicksPerSecond = [] {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart);
  }();
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return LargestReadingSoFar(static_cast<double>(now.QuadPart) / kTicksPerSecond);
}

void SleepSeconds(double seconds) {
  if (seconds <= 0) return;
  Sleep(static_cast<DWORD>(seconds * 1e3 + 0.5));
}

}  // namespace visitlog
