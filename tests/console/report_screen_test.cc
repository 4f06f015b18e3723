#include "console/report_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "base/error_handling.h"
#include "platform/console.h"
#include "platform/timer.h"
#include "support/virtual_clock.h"

namespace visitlog {
namespace {

int timerRuns = 0;
void CountTimerRun() {
  ++timerRuns;
}

class ReportScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConsoleCaptureForTest(&out_, false);
    timerRuns = 0;
  }
  void TearDown() override {
    DisarmTimer();
    ConsoleCaptureForTest(nullptr, false);
  }
  std::string out_;
};

// What each report leaves on the console after what was printed, how long
// it stays, and whether the timer may still run meanwhile.
TEST_F(ReportScreenTest, EachKindShowsItsLineAndWaitsItsPause) {
  struct ScreenCase {
    ReportKind Kind;
    std::string Line;
    std::string Shown;  // after "banner\n"
    double Pause;
  };
  const ScreenCase cases[] = {
      {ReportKind::None, "", "", 0},
      {ReportKind::CannotAccess, "ERROR - cannot access MAKEWILD.DAT from within current directory",
       "\nERROR - cannot access MAKEWILD.DAT from within current directory\n", 0},
      {ReportKind::Unguarded, "ERROR 57 on closing of VISITLOG.DAT",
       "\nERROR 57 on closing of VISITLOG.DAT\n", 0},
      {ReportKind::ErrorLine, ">> Line 10130 , error 70 on accessing GUESTS.BBS <<",
       "\n>> Line 10130 , error 70 on accessing GUESTS.BBS <<\n", 10},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.Line);
    out_.clear();
    ConsoleWrite("banner");
    ConsoleLineEnd();
    ArmTimer(CountTimerRun);
    timerRuns = 0;
    const double before = test_support::VirtualSecondsSlept();
    ShowReport(c.Kind, c.Line);
    const double paused = test_support::VirtualSecondsSlept() - before;
    ConsoleFlush();
    EXPECT_EQ(out_, "banner\n" + c.Shown);
    EXPECT_GE(paused, c.Pause - 1e-6);
    EXPECT_LT(paused, c.Pause + 0.1);
    // The error line's screen stops the once-a-second event first: its
    // progress would draw over the report while it is read.
    EXPECT_EQ(timerRuns, 0);
    EXPECT_EQ(TimerArmed(), c.Kind != ReportKind::ErrorLine);
    DisarmTimer();
  }
}

TEST_F(ReportScreenTest, AnErrorLineLeavesTheScreenClearedInWhite) {
  std::string terminal;
  ConsoleCaptureForTest(&terminal, true);
  ConsoleWrite("banner");
  ShowReport(ReportKind::ErrorLine, ">> Line 50000 , error 61 on accessing GUESTS.BBS <<");
  for (int row : {1, 2, 25}) {
    for (int column : {1, 5, 80}) {
      const ScreenCell& cell = ConsoleCell(row, column);
      EXPECT_EQ(cell.Character, ' ') << row << "," << column;
      EXPECT_EQ(cell.Foreground, 7) << row << "," << column;
      EXPECT_EQ(cell.Background, 0) << row << "," << column;
    }
  }
}

// A pause lasts its full length on the monotonic clock and serves the timer
// once a second meanwhile; no key ends it.
TEST_F(ReportScreenTest, APauseServesTheTimerForItsWholeLength) {
  ArmTimer(CountTimerRun);
  const double before = test_support::VirtualSecondsSlept();
  WaitSeconds(3);
  const double paused = test_support::VirtualSecondsSlept() - before;
  EXPECT_GE(paused, 3 - 1e-6);
  EXPECT_LT(paused, 3.1);
  EXPECT_GE(timerRuns, 2);
  EXPECT_LE(timerRuns, 3);
  ConsoleFlush();
  EXPECT_EQ(out_, "");
}

}  // namespace
}  // namespace visitlog
