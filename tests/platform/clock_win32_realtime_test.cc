// The Windows clock on the host's own time: the local time is the system's,
// the monotonic clock never goes back, and a pause lasts as long as asked.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace visitlog {
namespace {

// The C runtime's local time follows the system's time zone once no TZ of
// its own is set (TZ is the runtime's, not the system's: GetLocalTime, and so
// the program, keeps the system's zone; Wine takes it from the POSIX TZ).
TEST(ClockWin32Test, LocalTimeIsTheSystemsLocalTime) {
  ASSERT_EQ(_putenv_s("TZ", ""), 0);
  _tzset();
  std::time_t before = std::time(nullptr);
  LocalDateTime now = LocalNow();
  std::time_t after = std::time(nullptr);
  ASSERT_LE(after - before, 1) << "the clock was read within a second";
  std::tm local{};
  ASSERT_EQ(localtime_s(&local, &after), 0);
  int nowSeconds = (now.Hour * 60 + now.Minute) * 60 + now.Second;
  int afterSeconds = (local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec;
  EXPECT_EQ(now.Year, local.tm_year + 1900);
  EXPECT_EQ(now.Month, local.tm_mon + 1);
  EXPECT_EQ(now.Day, local.tm_mday);
  EXPECT_LE(afterSeconds - nowSeconds, 1);
  EXPECT_GE(afterSeconds - nowSeconds, 0);
  EXPECT_GE(now.Fraction, 0.0);
  EXPECT_LT(now.Fraction, 1.0);
}

// Real seconds later or earlier, by the system zone's rules for that date:
// as the C runtime's local time has it, half a year away (across a change
// of the zone's offset, where the zone has one) as well as a minute away.
TEST(ClockWin32Test, LocalTimeAfterFollowsTheZonesRules) {
  ASSERT_EQ(_putenv_s("TZ", ""), 0);
  _tzset();
  LocalDateTime now = LocalNow();
  std::time_t base = std::time(nullptr);
  // The moment LocalNow read, to the second.
  std::tm baseLocal{};
  ASSERT_EQ(localtime_s(&baseLocal, &base), 0);
  if (baseLocal.tm_sec != now.Second) {
    now = LocalNow();
    base = std::time(nullptr);
    ASSERT_EQ(localtime_s(&baseLocal, &base), 0);
  }
  ASSERT_EQ(baseLocal.tm_sec, now.Second) << "the clock was read within a second";
  constexpr int kHalfYear = 182 * 24 * 3600;
  for (int seconds : {0, 60, -60, 90, -120, 3600, kHalfYear, -kHalfYear}) {
    SCOPED_TRACE(seconds);
    const LocalDateTime then = LocalTimeAfter(now, seconds);
    const std::time_t thenSeconds = base + seconds;
    std::tm local{};
    ASSERT_EQ(localtime_s(&local, &thenSeconds), 0);
    EXPECT_EQ(then.Year, local.tm_year + 1900);
    EXPECT_EQ(then.Month, local.tm_mon + 1);
    EXPECT_EQ(then.Day, local.tm_mday);
    EXPECT_EQ(then.Hour, local.tm_hour);
    EXPECT_EQ(then.Minute, local.tm_min);
    EXPECT_EQ(then.Second, local.tm_sec);
  }
}

TEST(ClockWin32Test, PausesLastAsLongAsAskedOnAClockThatNeverGoesBack) {
  double start = MonotonicSeconds();
  double last = start;
  for (int i = 0; i < 1000; ++i) {
    double now = MonotonicSeconds();
    ASSERT_GE(now, last);
    last = now;
  }
  SleepSeconds(0.05);
  double slept = MonotonicSeconds() - start;
  EXPECT_GE(slept, 0.05);
  EXPECT_LT(slept, 2.0);
}

}  // namespace
}  // namespace visitlog
