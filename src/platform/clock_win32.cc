/*
 * Reads the Windows local time and performance counter and works out local times a number of
 * seconds away. Dates are handled as 100 ns tick counts, where adding seconds and comparing local
 * time with UTC are plain integer sums. Both date functions end in FromLocal, which gets the
 * offset from the local fields and the UTC ticks of the same moment.
 */
#include "platform/clock.h"

#include <windows.h>

#include <cstdint>

namespace visitlog {

namespace {

constexpr int64_t kFileTimeTicksPerSecond = 10'000'000;  // FILETIME counts 100 ns

int64_t Ticks(const FILETIME& time) {
  // Widened before the shift, since shifting a 32-bit value by 32 is undefined.
  return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) |
                              time.dwLowDateTime);
}

FILETIME FileTimeOf(int64_t ticks) {
  FILETIME time{};
  time.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) & 0xFFFFFFFFu);
  time.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
  return time;
}

// No zone is applied: the fields are counted as they stand, so local fields give local ticks.
int64_t TicksOf(const SYSTEMTIME& time) {
  FILETIME file{};
  SystemTimeToFileTime(&time, &file);
  return Ticks(file);
}

LocalDateTime FromLocal(const SYSTEMTIME& local, int64_t utcTicks) {
  LocalDateTime result;
  result.Year = local.wYear;
  result.Month = local.wMonth;
  result.Day = local.wDay;
  result.Hour = local.wHour;
  result.Minute = local.wMinute;
  result.Second = local.wSecond;
  result.Fraction = static_cast<double>(local.wMilliseconds) / 1e3;
  // To the nearest second: the local fields keep milliseconds only.
  const int64_t offset = TicksOf(local) - utcTicks;
  // Division drops the fraction towards zero, so the half second is added or subtracted by sign:
  // 3599.9994 seconds become 3600.4994 and give 3600, and the negative case mirrors it.
  const int64_t half = kFileTimeTicksPerSecond / 2;
  result.UtcOffsetSeconds =
      static_cast<int>((offset >= 0 ? offset + half : offset - half) / kFileTimeTicksPerSecond);
  return result;
}

}  // namespace

LocalDateTime LocalNow() {
  // As GetLocalTime does: the zone's offset now.
  FILETIME utc{};
  FILETIME localFile{};
  SYSTEMTIME local{};
  GetSystemTimeAsFileTime(&utc);
  FileTimeToLocalFileTime(&utc, &localFile);
  FileTimeToSystemTime(&localFile, &local);
  // The ticks come from the same reading as the local fields, so no time passes between the two
  // sides of the offset.
  return FromLocal(local, Ticks(utc));
}

LocalDateTime LocalTimeAfter(const LocalDateTime& moment, int seconds) {
  SYSTEMTIME fields{};
  fields.wYear = static_cast<WORD>(moment.Year);
  fields.wMonth = static_cast<WORD>(moment.Month);
  fields.wDay = static_cast<WORD>(moment.Day);
  fields.wHour = static_cast<WORD>(moment.Hour);
  fields.wMinute = static_cast<WORD>(moment.Minute);
  fields.wSecond = static_cast<WORD>(moment.Second);
  fields.wMilliseconds = static_cast<WORD>(moment.Fraction * 1e3);
  // The local fields less their offset are UTC: 12:00 at offset 3600 is 11:00 UTC, to which the
  // seconds are added.
  const int64_t utc = TicksOf(fields) -
                      static_cast<int64_t>(moment.UtcOffsetSeconds) * kFileTimeTicksPerSecond +
                      static_cast<int64_t>(seconds) * kFileTimeTicksPerSecond;
  // The zone's rules for that moment's date, not its offset now.
  const FILETIME utcFile = FileTimeOf(utc);
  SYSTEMTIME utcTime{};
  SYSTEMTIME local{};
  FileTimeToSystemTime(&utcFile, &utcTime);
  // The null zone means the system's current one.
  SystemTimeToTzSpecificLocalTime(nullptr, &utcTime, &local);
  return FromLocal(local, utc);
}

double MonotonicSeconds() {
  // The counter's frequency is fixed while the system runs, so one query is enough.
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
  // Sleep takes whole milliseconds; the half rounds to the nearest, so 0.0126 seconds give 13.
  Sleep(static_cast<DWORD>(seconds * 1e3 + 0.5));
}

}  // namespace visitlog
