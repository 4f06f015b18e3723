/*
 * Reads the host's local and monotonic clocks and works out local times a number of seconds away.
 * Both date functions end in one conversion that takes the zone's offset for the moment converted,
 * and LocalTimeAfter needs that stored offset to find the same moment again.
 */
#include "platform/clock.h"

#include <time.h>

#include <cerrno>

namespace visitlog {

namespace {

LocalDateTime LocalTimeOf(time_t seconds, double fraction) {
  tm local{};
  localtime_r(&seconds, &local);
  LocalDateTime result;
  result.Year = local.tm_year + 1900;
  result.Month = local.tm_mon + 1;
  result.Day = local.tm_mday;
  result.Hour = local.tm_hour;
  result.Minute = local.tm_min;
  result.Second = local.tm_sec;
  result.Fraction = fraction;
  // Seconds east of UTC: one hour ahead gives 3600.
  result.UtcOffsetSeconds = static_cast<int>(local.tm_gmtoff);
  return result;
}

}  // namespace

LocalDateTime LocalNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return LocalTimeOf(now.tv_sec, static_cast<double>(now.tv_nsec) / 1e9);
}

LocalDateTime LocalTimeAfter(const LocalDateTime& moment, int seconds) {
  tm fields{};
  fields.tm_year = moment.Year - 1900;
  fields.tm_mon = moment.Month - 1;
  fields.tm_mday = moment.Day;
  fields.tm_hour = moment.Hour;
  fields.tm_min = moment.Minute;
  fields.tm_sec = moment.Second;
  // The fields read as UTC, less the offset, are the moment itself.
  const time_t utc = timegm(&fields) - moment.UtcOffsetSeconds;
  // 12:00 at offset 3600 is 11:00 UTC; 60 seconds later is 11:01 UTC, converted afresh.
  return LocalTimeOf(utc + seconds, moment.Fraction);
}

double MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return LargestReadingSoFar(static_cast<double>(now.tv_sec) +
                             static_cast<double>(now.tv_nsec) / 1e9);
}

void SleepSeconds(double seconds) {
  if (seconds <= 0) return;
  timespec wait{};
  wait.tv_sec = static_cast<time_t>(seconds);
  // 1.25 seconds become 1 second and 250,000,000 nanoseconds.
  wait.tv_nsec = static_cast<long>((seconds - static_cast<double>(wait.tv_sec)) * 1e9);
  // nanosleep leaves the remaining time in wait, so a signal does not lengthen the pause.
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

}  // namespace visitlog
