/*
 * Keeps two values for the whole process, a time of day and a total of seconds slept, and answers
 * the program's clock calls from them. Sleeping adds to the total but leaves the time of day
 * alone. Tests in one binary share both values, so a test that sets the time has to put it back.
 */
#include "support/virtual_clock.h"

#include <chrono>

namespace visitlog {

namespace {

LocalDateTime virtualNow = test_support::DefaultVirtualNow();
// Any start will do; the program only takes differences.
constexpr double kMonotonicStart = 1000.0;
double slept = 0;

}  // namespace

LocalDateTime LocalNow() {
  return virtualNow;
}

LocalDateTime LocalTimeAfter(const LocalDateTime& moment, int seconds) {
  // A zone whose offset never changes: plain arithmetic on the fields.
  using namespace std::chrono;
  const sys_days day = year_month_day(year(moment.Year), month(static_cast<unsigned>(moment.Month)),
                                      std::chrono::day(static_cast<unsigned>(moment.Day)));
  const sys_seconds then = day + hours(moment.Hour) + minutes(moment.Minute) +
                           std::chrono::seconds(moment.Second) + std::chrono::seconds(seconds);
  // Rounds down to midnight, so an offset can cross into another day either way: 14:34 plus 36,000
  // seconds gives 00:34 on the next date.
  const sys_days thenDay = floor<days>(then);
  const year_month_day date(thenDay);
  const hh_mm_ss<std::chrono::seconds> time(then - thenDay);
  LocalDateTime result = moment;
  result.Year = static_cast<int>(date.year());
  result.Month = static_cast<int>(static_cast<unsigned>(date.month()));
  result.Day = static_cast<int>(static_cast<unsigned>(date.day()));
  result.Hour = static_cast<int>(time.hours().count());
  result.Minute = static_cast<int>(time.minutes().count());
  result.Second = static_cast<int>(time.seconds().count());
  return result;
}

double MonotonicSeconds() {
  return kMonotonicStart + slept;
}

void SleepSeconds(double seconds) {
  // A zero or negative pause adds nothing, so the monotonic clock cannot run backwards.
  if (seconds > 0) slept += seconds;
}

namespace test_support {

LocalDateTime DefaultVirtualNow() {
  LocalDateTime now;
  now.Year = 2026;
  now.Month = 12;
  now.Day = 22;
  now.Hour = 14;
  now.Minute = 34;
  return now;
}

void SetVirtualNow(const LocalDateTime& now) {
  virtualNow = now;
}

double VirtualSecondsSlept() {
  return slept;
}

}  // namespace test_support

}  // namespace visitlog
