// The words the run leaves for the sysop, in process: why the two-minute
// rule left a call out, the right way round.
#include "base/run_outcome.h"

#include <gtest/gtest.h>

#include <string>

namespace visitlog {
namespace {

TEST(RunOutcomeTextTest, AStaleCallIsToldTheRightWayRound) {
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
  }
}

}  // namespace
}  // namespace visitlog
