// The run's one bound on waiting for other processes, on the tests' virtual
// clock: every pause counts, the last is cut at the bound, and past it
// nothing pauses any more.
#include "platform/wait_bound.h"

#include <gtest/gtest.h>

#include "support/virtual_clock.h"

namespace visitlog {
namespace {

TEST(WaitBoundTest, PausesCountUntilTheBoundThenNoneIsMade) {
  StartWaitBound();
  const double before = test_support::VirtualSecondsSlept();
  struct Step {
    double Asked;
    bool Paused;
    double WaitedAfter;
  };
  const Step steps[] = {
      {20, true, 20},     {0.5, true, 20.5}, {39, true, 59.5}, {2, true, 60},  // cut at the bound
      {0.001, false, 60}, {10, false, 60},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Asked);
    EXPECT_EQ(PauseForOthers(step.Asked), step.Paused);
    EXPECT_DOUBLE_EQ(SecondsWaitedForOthers(), step.WaitedAfter);
    EXPECT_DOUBLE_EQ(test_support::VirtualSecondsSlept() - before, step.WaitedAfter);
  }
  StartWaitBound();
  EXPECT_DOUBLE_EQ(SecondsWaitedForOthers(), 0);
  EXPECT_TRUE(PauseForOthers(1));
}

}  // namespace
}  // namespace visitlog
