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
