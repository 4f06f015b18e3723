// Given to every test source of the Windows build (compiler option -include):
// the few POSIX C library calls the host-neutral tests use for their own
// set-up, in terms of the Windows C runtime, so those tests stay one source.
#pragma once

#include <stdlib.h>
#include <time.h>

inline int setenv(const char* name, const char* value, int overwrite) {
  if (overwrite == 0 && getenv(name) != nullptr) return 0;
  return _putenv_s(name, value);
}

// The Windows C runtime removes a variable set to the empty text.
inline int unsetenv(const char* name) {
  return _putenv_s(name, "");
}

inline tm* localtime_r(const time_t* clock, tm* result) {
  return localtime_s(result, clock) == 0 ? result : nullptr;
}

// The Windows C runtime's UTC calendar starts in 1970, and 32-bit Windows
// has a 32-bit time_t; tests check dates from 1900 to 2100, so these two
// count seconds in 64 bits and days in the proleptic Gregorian calendar
// themselves (Howard Hinnant's days_from_civil and civil_from_days).
inline long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

inline long long timegm(tm* time) {
  long long year = 1900LL + time->tm_year + time->tm_mon / 12;
  int month = time->tm_mon % 12;
  if (month < 0) {
    month += 12;
    --year;
  }
  long long days = DaysFromCivil(year, static_cast<unsigned>(month + 1), 1) + time->tm_mday - 1;
  return days * 86400 + time->tm_hour * 3600LL + time->tm_min * 60LL + time->tm_sec;
}

inline tm* gmtime_r(const long long* clock, tm* result) {
  long long seconds = *clock;
  long long days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  long long rest = seconds - days * 86400;
  long long z = days + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const long long y = static_cast<long long>(yoe) + era * 400 + (m <= 2);
  *result = tm{};
  result->tm_year = static_cast<int>(y - 1900);
  result->tm_mon = static_cast<int>(m) - 1;
  result->tm_mday = static_cast<int>(d);
  result->tm_hour = static_cast<int>(rest / 3600);
  result->tm_min = static_cast<int>(rest / 60 % 60);
  result->tm_sec = static_cast<int>(rest % 60);
  result->tm_wday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  result->tm_yday = static_cast<int>(days - DaysFromCivil(y, 1, 1));
  return result;
}

#include <errno.h>
#include <stddef.h>

// No /proc here: what a test reads through /proc/self is not to be had.
inline int readlink(const char* /*path*/, char* /*buffer*/, size_t /*size*/) {
  errno = ENOSYS;
  return -1;
}
