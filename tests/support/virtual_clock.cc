#include "support/virtual_clock.h"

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

double MonotonicSeconds() {
  return kMonotonicStart + slept;
}

void SleepSeconds(double seconds) {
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
