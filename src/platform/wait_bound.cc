#include "platform/wait_bound.h"

#include <algorithm>

#include "platform/clock.h"

namespace visitlog {

namespace {

double waited = 0;
// When the last pause ended; < 0 before the first.
double lastPauseEnd = -1;

// Attempts between two pauses of one wait follow each other closely (an
// open refused, a handler's decision): a gap up to this long counts as part
// of the wait, as do the few milliseconds of the run's own work between two
// waits that close together. A longer gap is a clock that jumped (a time set
// on the host), which has not made the run wait for anyone.
constexpr double kSameWaitSeconds = 5;
// The most a pause counts beyond what it asked, for a sleep a loaded host
// made longer; further is again a clock that jumped.
constexpr double kLongestOvershootSeconds = 5;

}  // namespace

void StartWaitBound() {
  waited = 0;
  lastPauseEnd = -1;
}

bool PauseForOthers(double seconds) {
  const double start = MonotonicSeconds();
  // The attempt made since the last pause belongs to the same wait.
  if (lastPauseEnd >= 0 && start - lastPauseEnd < kSameWaitSeconds) {
    waited += std::max(0.0, start - lastPauseEnd);
  }
  const double left = kWaitBoundSeconds - waited;
  if (left <= 0) {
    lastPauseEnd = -1;
    return false;
  }
  const double pause = seconds < left ? seconds : left;
  SleepSeconds(pause);
  const double end = MonotonicSeconds();
  waited += std::clamp(end - start, pause, pause + kLongestOvershootSeconds);
  lastPauseEnd = end;
  return true;
}

double SecondsWaitedForOthers() {
  return waited;
}

}  // namespace visitlog
