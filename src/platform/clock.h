// The system clock: the local date and time of day, and a monotonic clock
// for pauses and the once-a-second timer.
#pragma once

#include <string>

namespace visitlog {

struct LocalDateTime {
  int Year = 0;  // four digits
  int Month = 0;
  int Day = 0;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  double Fraction = 0;  // of the second
};

LocalDateTime LocalNow();
// The time zone the local time is taken in, for the sysop: "TZ=Europe/Berlin
// (CET, +0100)", or the host's own zone when TZ is not set.
std::string TimeZoneInUse();
// Seconds on a clock that never jumps (not the time of day).
double MonotonicSeconds();
void SleepSeconds(double seconds);

}  // namespace visitlog
