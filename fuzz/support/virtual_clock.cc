// The clock of the fuzz build, in place of platform/clock_posix.cc: the time of
// day is fixed (FuzzNow), and the monotonic clock only moves when the
// program sleeps, so a report's 10-second pause and the retry pauses pass
// at once while the program still sees them take their full length.
#include "platform/clock.h"
#include "support/fuzz_board.h"

namespace visitlog {

namespace {
double virtualSeconds = 1000.0;
}  // namespace

LocalDateTime LocalNow() {
  return fuzz::FuzzNow();
}

double MonotonicSeconds() {
  return virtualSeconds;
}

void SleepSeconds(double seconds) {
  if (seconds > 0) virtualSeconds += seconds;
}

}  // namespace visitlog
