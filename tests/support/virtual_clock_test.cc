// The unit tests' clock seam took effect: the program's clock functions are
// the virtual ones, not the host's.
#include "support/virtual_clock.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/clock.h"

namespace visitlog {
namespace {

TEST(VirtualClockTest, TheProgramSeesTheVirtualClock) {
  const LocalDateTime now = LocalNow();
  EXPECT_EQ(now.Year, 2026);
  EXPECT_EQ(now.Month, 12);
  EXPECT_EQ(now.Day, 22);
  EXPECT_EQ(now.Hour, 14);
  EXPECT_EQ(now.Minute, 34);

  // An hour's sleep passes at once and still moves the monotonic clock by an hour.
  const auto start = std::chrono::steady_clock::now();
  const double before = MonotonicSeconds();
  SleepSeconds(3600);
  EXPECT_DOUBLE_EQ(MonotonicSeconds() - before, 3600);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

  LocalDateTime midnight = now;
  midnight.Hour = 23;
  midnight.Minute = 59;
  test_support::SetVirtualNow(midnight);
  EXPECT_EQ(LocalNow().Hour, 23);
  test_support::SetVirtualNow(test_support::DefaultVirtualNow());
  EXPECT_EQ(LocalNow().Hour, 14);
}

}  // namespace
}  // namespace visitlog
