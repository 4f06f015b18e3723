// The host's monotonic clock as the program reads it: never less than it
// was, however the host's counter behaves between two reads.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace visitlog {
namespace {

// Many reads in a row, each compared with the one before: a counter that
// steps back now and then (the 32-bit Wine's performance counter does, by a
// few ticks) shows it within them.
TEST(ClockTest, MonotonicSecondsNeverReturnsLessThanBefore) {
  constexpr int kReads = 2000000;
  double last = MonotonicSeconds();
  int wentBack = 0;
  double mostBack = 0;
  for (int i = 0; i < kReads; ++i) {
    const double now = MonotonicSeconds();
    if (now < last) {
      ++wentBack;
      mostBack = std::max(mostBack, last - now);
    }
    last = now;
  }
  EXPECT_EQ(wentBack, 0) << "went back by up to " << mostBack << " s";
}

}  // namespace
}  // namespace visitlog
