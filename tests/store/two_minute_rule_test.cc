// The two-minute rule, in process: which log-off times pass at which time
// of day (tables on the virtual clock's day), and why a call was left out,
// the right way round. Whole runs in their time zones are in
// two_minute_rule_posix_test.cc.
#include "store/two_minute_rule.h"

#include <gtest/gtest.h>

#include <string>

#include "support/virtual_clock.h"

namespace visitlog {
namespace {

// 22 December 2026 at hh:mm:ss, in a zone whose offset does not change.
LocalDateTime At(int hour, int minute, int second = 0) {
  LocalDateTime now = test_support::DefaultVirtualNow();
  now.Hour = hour;
  now.Minute = minute;
  now.Second = second;
  return now;
}

TEST(IsStaleCallTest, MoreThanTwoMinutesSinceTheLogOff) {
  struct StaleCase {
    const char* Logoff;
    int Hour, Minute;
    bool Stale;
  };
  const StaleCase cases[] = {
      {"14:32", 14, 34, false}, {"14:32", 14, 35, true},
      {"23:59", 0, 1, false},                              // H becomes 24: two minutes
      {"23:59", 0, 2, true},    {"10:30", 10, 29, false},  // a clock slightly behind
      {"10:30", 9, 0, true},                               // further behind: taken as the next day
      {"9:05", 9, 7, false},                               // h = 9 from "9:", m = 5 from "5"
      {"9:05", 9, 8, true},     {"", 0, 2, false},         // no time: 0 and 0
      {"", 0, 3, true},         {"14:32", 14, 32, false},
  };
  for (const StaleCase& c : cases) {
    EXPECT_EQ(IsStaleCall(c.Logoff, At(c.Hour, c.Minute)), c.Stale)
        << c.Logoff << " at " << c.Hour << ":" << c.Minute;
  }
}

// The board's clock a little ahead of the host's: a log-off up to two
// minutes after the host's time of day passes across an hour and midnight
// as it does within the hour; three minutes across them is stale.
TEST(IsStaleCallTest, BoardClockUpToTwoMinutesAhead) {
  struct AheadCase {
    const char* Logoff;
    int Hour, Minute, Second;
    bool Stale;
  };
  const AheadCase cases[] = {
      {"11:00", 10, 59, 50, false}, {"11:01", 10, 59, 0, false},  {"11:02", 10, 59, 59, true},
      {"00:00", 23, 59, 50, false}, {"00:01", 23, 59, 0, false},  {"00:02", 23, 59, 0, true},
      {"00:01", 23, 58, 0, true},   {"10:59", 10, 58, 50, false},  // within the hour, as before
      {"10:59", 10, 0, 0, false},   {"12:00", 10, 59, 0, true},    // an hour and a minute ahead
      {"24:00", 23, 59, 0, true},   {"00:60", 23, 59, 0, true},    // no time of day
  };
  for (const AheadCase& c : cases) {
    EXPECT_EQ(IsStaleCall(c.Logoff, At(c.Hour, c.Minute, c.Second)), c.Stale)
        << c.Logoff << " at " << c.Hour << ":" << c.Minute << ":" << c.Second;
  }
}

TEST(StaleCallTextTest, AStaleCallIsToldTheRightWayRound) {
  const struct {
    const char* Logoff;
    int Hour, Minute;  // the host's time
    std::string Said;  // after "the log-off time <line>, "
  } cases[] = {
      {"14:31", 14, 40, "more than 2 minutes before the host's time 14:40 in Z"},
      {"23:50", 0, 5, "more than 2 minutes before the host's time 00:05 in Z"},
      {"02:40", 14, 40, "more than 2 minutes before the host's time 14:40 in Z"},
      {"15:00", 14, 32,
       "later than the host's time 14:32 in Z (a board's clock may be at most 2 "
       "minutes ahead)"},
      {"00:10", 23, 50,
       "later than the host's time 23:50 in Z (a board's clock may be at most 2 "
       "minutes ahead)"},
      {"25:00", 14, 32, "which is no time of day (the host's time 14:32 in Z)"},
      {"14:75", 14, 32, "which is no time of day (the host's time 14:32 in Z)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StaleCallText(c.Logoff, c.Hour, c.Minute, "Z"),
              std::string("the log-off time ") + c.Logoff + ", " + c.Said)
        << c.Logoff << " at " << c.Hour << ":" << c.Minute;
    // The same rule tells a call that ends in the future by the host's clock.
    EXPECT_EQ(LogoffAheadOfHost(c.Logoff, c.Hour, c.Minute),
              std::string(c.Said).rfind("later than", 0) == 0)
        << c.Logoff << " at " << c.Hour << ":" << c.Minute;
  }
}

TEST(LogoffAheadOfHostTest, HalfADayDecides) {
  const struct {
    const char* Logoff;
    int Hour, Minute;
    bool Ahead;
  } cases[] = {
      {"14:32", 14, 32, false}, {"14:33", 14, 32, true}, {"02:32", 14, 32, false},
      {"02:31", 14, 32, true},  {"23:59", 0, 1, false},  {"00:02", 23, 59, true},
      {"12:00", 0, 0, false},   {"11:59", 0, 0, true},   {"14:75", 14, 32, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LogoffAheadOfHost(c.Logoff, c.Hour, c.Minute), c.Ahead)
        << c.Logoff << " at " << c.Hour << ":" << c.Minute;
  }
}

}  // namespace
}  // namespace visitlog
