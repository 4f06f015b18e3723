// A run's waiting for other processes has one bound, for all its steps
// together: leases whose break is not answered on every board file, and a
// holder that takes its lease again whenever it was broken, end the run
// with the report for a held file once it has waited kWaitBoundSeconds in
// all. The runs are on faketime's clock, fifty times fast; the run log's
// line tells how long each took on that clock.
#include "platform/wait_bound.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "faults/fault_board.h"
#include "support/lease_holder_posix.h"

namespace visitlog::test_support {
namespace {

// The run's clock against the real one (kFaultTime's "x50").
constexpr double kSpeed = 50;
// A report's pause on the run's clock, and room for the run's own steps,
// which on a clock fifty times fast take seconds on a loaded host.
constexpr double kReportPause = 10;
constexpr double kSlack = 15;

std::vector<std::string> BoardFiles(const FaultBoard& fb) {
  return {fb.Board.Home + "/MAKEWILD.DAT",
          fb.Board.Home + "/CONFDESC.DAT",
          fb.Board.Home + "/VISITLOG.NOT",
          fb.Board.NodeDir(1) + "/DOOR.SYS",
          fb.Board.Home + "/ACTIVITY.001",
          fb.Board.DataDir + "/ALLUSERS.DAT",
          fb.Board.StorePath(),
          fb.DisplayPath()};
}

// The kernel's own end of a lease break nobody answers.
double LeaseBreakSeconds() {
  std::ifstream in("/proc/sys/fs/lease-break-time");
  double seconds = 45;
  in >> seconds;
  return seconds;
}

// The run time the run log's line gives, on the run's clock; -1 without one.
double LoggedRunSeconds(const std::string& log) {
  if (!tools::FileExists(log)) return -1;
  const std::string text = tools::ReadFileBytes(log);
  const size_t bar = text.rfind(" | ");
  if (bar == std::string::npos) return -1;
  return std::stod(text.substr(bar + 3));
}

struct BoundedRun {
  RunResult Run;
  double Seconds = -1;  // on the run's clock
  std::string Log;
};

BoundedRun RunWithLog(const FaultBoard& fb, double timeoutSeconds) {
  RunSetup setup = fb.Setup();
  setup.Arguments.push_back("-k");
  const std::string log = fb.Tree.Join("visitlog.log");
  setup.Environment["VISITLOG_LOG"] = log;
  setup.Environment["TZ"] = "UTC";
  setup.TimeoutSeconds = timeoutSeconds;
  BoundedRun bounded;
  bounded.Run = RunVisitlog(setup);
  bounded.Seconds = LoggedRunSeconds(log);
  if (tools::FileExists(log)) bounded.Log = tools::ReadFileBytes(log);
  return bounded;
}

// Every board file leased by a holder that never answers the break: on the
// run's clock the kernel ends each break only after a long time (never, or
// when the kernel would, which on this clock is lease-break-time), so each
// open alone could wait for a long time, and the run without one bound
// waited for each file in turn.
TEST(WaitBoundTest, LeasesUnansweredOnEveryBoardFileEndTheRunWithinTheBound) {
  struct Case {
    const char* What;
    double ReleaseAfter;  // real seconds after a break begins; < 0: never
  };
  const Case cases[] = {
      {"never let go", -1},
      {"let go when the kernel would end the break", LeaseBreakSeconds() / kSpeed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    FaultBoard fb;
    tools::WriteFileBytes(fb.Board.StorePath(), fb.StoreWith(2));
    tools::WriteFileBytes(fb.DisplayPath(), "yesterday's display\r\n");
    std::vector<std::unique_ptr<LeaseHolder>> holders;
    for (const std::string& path : BoardFiles(fb)) {
      holders.push_back(std::make_unique<LeaseHolder>(path, c.ReleaseAfter));
      if (!holders.back()->Held()) GTEST_SKIP() << "no leases here: " << holders.back()->WhyNot();
    }
    // The real time the run may take: its clock's bound and pause, and more.
    const BoundedRun run = RunWithLog(fb, 60);
    holders.clear();
    EXPECT_EQ(run.Run.ExitStatus, 0);
    ASSERT_GE(run.Seconds, 0) << "no run-log line: " << run.Run.Err;
    EXPECT_LE(run.Seconds, kWaitBoundSeconds + kReportPause + kSlack) << run.Log;
    EXPECT_NE(run.Log.find("; report "), std::string::npos) << run.Log;
    EXPECT_TRUE(run.Run.Out.find(" , error 70 on accessing ") != std::string::npos ||
                run.Run.Out.find("ERROR - cannot access ") != std::string::npos)
        << run.Run.Out;
    EXPECT_TRUE(tools::FileExists(fb.Board.NodeDir(1) + "/DOOR.SYS")) << "no caller was stored";
    EXPECT_EQ(fb.StoreRecords().size(), 2u);
  }
}

// The store leased by a holder that never answers the break, or that
// takes its lease again at once whenever it let go: each open of the store
// waits its own limit and is refused, or meets a lease anew, and the
// store's handler tries again, each time with a new wait. One bound for all
// of it ends the run with the report for the held store. A holder that
// takes its lease again can lose the moment between letting go and taking
// it to the run's open, and the run then goes on: within the bound either
// way.
TEST(WaitBoundTest, AStoreLeasedAgainAndAgainEndsTheRunWithinTheBound) {
  struct Case {
    const char* What;
    double ReleaseAfter;  // real seconds after each break; < 0: never
    bool Retake;
  };
  const Case cases[] = {
      {"never let go", -1, false},
      // A fifth of a real second: ten seconds on the run's clock.
      {"let go and taken again", 0.2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    FaultBoard fb;
    tools::WriteFileBytes(fb.Board.StorePath(), fb.StoreWith(2));
    tools::WriteFileBytes(fb.DisplayPath(), "yesterday's display\r\n");
    BoundedRun run;
    {
      LeaseHolder holder(fb.Board.StorePath(), c.ReleaseAfter, LeaseHolder::Kind::Write, c.Retake);
      if (!holder.Held()) GTEST_SKIP() << "no leases here: " << holder.WhyNot();
      // Without the bound the run would go on for as long as the holder.
      run = RunWithLog(fb, 20);
      EXPECT_TRUE(holder.Broken());
    }
    EXPECT_EQ(run.Run.ExitStatus, 0) << "ended by the test's time limit?";
    ASSERT_GE(run.Seconds, 0) << "no run-log line: " << run.Run.Err;
    EXPECT_LE(run.Seconds, kWaitBoundSeconds + kReportPause + kSlack) << run.Log;
    const bool reported = run.Log.find("; report ") != std::string::npos;
    if (c.Retake && !reported) {
      EXPECT_EQ(fb.StoreRecords().size(), 3u) << run.Log;
      continue;
    }
    // Or the run won the moment for its update, stored the caller, and met
    // the holder again at the listing's own open of the store.
    if (c.Retake && run.Run.Out.find(ErrorLine(10140, 70, "VISITLOG.DAT")) != std::string::npos) {
      EXPECT_GE(run.Seconds, kWaitBoundSeconds) << run.Log;
      EXPECT_EQ(fb.StoreRecords().size(), 3u) << run.Log;
      continue;
    }
    EXPECT_GE(run.Seconds, kWaitBoundSeconds) << run.Log;
    // Held at the look before the update (10000) or at the update's own open
    // (10020), whichever the bound ran out in.
    EXPECT_TRUE(run.Run.Out.find(ErrorLine(10000, 70, "VISITLOG.DAT")) != std::string::npos ||
                run.Run.Out.find(ErrorLine(10020, 70, "VISITLOG.DAT")) != std::string::npos)
        << run.Run.Out;
    EXPECT_EQ(fb.StoreRecords().size(), 2u);
    EXPECT_TRUE(tools::FileExists(fb.Board.NodeDir(1) + "/DOOR.SYS")) << "a report keeps DOOR.SYS";
  }
}

}  // namespace
}  // namespace visitlog::test_support
