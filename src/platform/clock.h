// The system clock: the local date and time of day, and a monotonic clock
// for pauses and the once-a-second timer. The host halves (clock_posix.cc,
// clock_win32.cc) hold exactly these functions, so that the unit tests'
// virtual clock (tests/support/virtual_clock.cc) takes their place whole.
// On Windows the local time is the system's own zone, whatever TZ says.
#pragma once

namespace visitlog {

struct LocalDateTime {
  int Year = 0;  // four digits
  int Month = 0;
  int Day = 0;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  double Fraction = 0;  // of the second
  // Local time minus UTC at this moment, in seconds: it tells apart the two
  // moments an hour the clock shows twice stands for.
  int UtcOffsetSeconds = 0;
};

LocalDateTime LocalNow();
// The local date and time `seconds` real seconds after `moment` (before it
// when negative), by the zone's own rules: across a change of the zone's
// offset the clock moves by more or less than `seconds`.
LocalDateTime LocalTimeAfter(const LocalDateTime& moment, int seconds);
// Seconds on a clock that never jumps (not the time of day) and never gives
// less than it gave before.
double MonotonicSeconds();
// A reading of the host's counter, in seconds, as MonotonicSeconds gives
// it: the largest reading so far. The value goes through memory as a double,
// so a host whose arithmetic keeps more precision in its registers (the
// 32-bit x87 builds) cannot hand out a reading that compares below the one
// before it once that one was stored; a counter that steps back is held too.
// The program reads its clock from its one thread.
inline double LargestReadingSoFar(double reading) {
  static volatile double largest = 0;
  if (reading > largest) largest = reading;
  return largest;
}
void SleepSeconds(double seconds);

}  // namespace visitlog
