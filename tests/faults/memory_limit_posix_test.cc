// Runs under an address-space limit (ulimit -v), swept from below the
// least that lets the program start to above what a whole run takes: a run
// the limit lets start never aborts. It ends with exit status 0 and the
// out-of-memory report (its line on standard error and in the run log), or
// where not even that fits, with one plain line; a run that stored no caller
// keeps DOOR.SYS. --check and bbsview end with their status for a failure,
// 1, and say why. Not in sanitizer builds (no limit is set there), and on the host's
// own clock: faketime's library does not start under such limits.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>

#include "faults/fault_board.h"

namespace visitlog::test_support {
namespace {

constexpr long long kKiB = 1024;
// From well below what the dynamic loader alone needs, in steps of this size.
constexpr long long kLowest = 3000 * kKiB;
constexpr long long kStep = 16 * kKiB;
// Limits past the first whole run still swept, where memory ends late.
constexpr long long kPastWhole = 512 * kKiB;
constexpr long long kHighest = 64 * 1024 * kKiB;

// The host's time of day, hh:mm.
std::string HostTimeOfDay() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
  return text;
}

// The host refused to start the program at all (the loader, before main).
bool NotStarted(const RunResult& run) {
  return run.ExitStatus == 127 &&
         (run.Err.find("error while loading shared libraries") != std::string::npos ||
          run.Err.find("cannot allocate") != std::string::npos);
}

// Whether this build's runs take the limit at all: a megabyte is far below
// what loading the program takes.
bool LimitsAreSet() {
  RunSetup setup;
  setup.Arguments = {"--version"};
  setup.AddressSpaceLimit = 1024 * kKiB;
  return RunVisitlog(setup).ExitStatus != 0;
}

TEST(MemoryLimitTest, EveryRunThatStartsEndsWithStatusZeroAndAReport) {
  if (!LimitsAreSet()) GTEST_SKIP() << "no limit is set in this build";
  int started = 0;
  int reported = 0;
  int plain = 0;
  long long whole = -1;
  std::unique_ptr<FaultBoard> board;
  for (long long limit = kLowest; limit <= kHighest; limit += kStep) {
    if (whole >= 0 && limit > whole + kPastWhole) break;
    SCOPED_TRACE(limit / kKiB);
    // No store yet: the run starts today's. A run that did not start
    // touched nothing, so its board serves the next limit.
    if (!board) board = std::make_unique<FaultBoard>();
    const FaultBoard& fb = *board;
    // A caller who logged off this minute.
    tools::SampleCaller caller;
    caller.Logon = caller.Logoff = HostTimeOfDay();
    tools::WriteDoorSys(fb.Board, 1, caller);
    RunSetup setup = fb.Setup();
    setup.FakeTime.clear();
    setup.Arguments.push_back("-k");
    const std::string log = fb.Tree.Join("visitlog.log");
    setup.Environment["VISITLOG_LOG"] = log;
    setup.AddressSpaceLimit = limit;
    const RunResult run = RunVisitlog(setup);
    if (NotStarted(run)) continue;
    ++started;
    const std::unique_ptr<FaultBoard> used = std::move(board);
    ASSERT_EQ(run.ExitStatus, 0) << "signal " << run.Signal << "\n" << run.Err;
    const std::string logged = tools::FileExists(log) ? tools::ReadFileBytes(log) : "";
    const bool recorded = logged.find("| recorded John Doe") != std::string::npos;
    if (run.Err.find("visitlog: ERROR 7 - out of memory") != std::string::npos) {
      ++reported;
      EXPECT_NE(run.Out.find("ERROR 7 - out of memory"), std::string::npos) << run.Out;
      EXPECT_NE(logged.find("; report ERROR 7 - out of memory"), std::string::npos) << logged;
    } else if (run.Err == "visitlog: out of memory\n") {
      ++plain;
    } else {
      EXPECT_EQ(run.Err, "") << "a whole run says nothing";
      EXPECT_TRUE(recorded) << logged;
      if (whole < 0) whole = limit;
    }
    if (!logged.empty()) {
      EXPECT_TRUE(logged.ends_with("\n")) << logged;
    }
    int32_t dayKey = 0;
    int32_t count = 0;
    const bool stored =
        tools::FileExists(fb.Board.StorePath()) &&
        tools::ParseStoreRecords(tools::ReadFileBytes(fb.Board.StorePath()), &dayKey, &count)
                .size() == 1;
    EXPECT_EQ(tools::FileExists(fb.Board.NodeDir(1) + "/DOOR.SYS"), !recorded)
        << "DOOR.SYS is kept unless the run completed";
    if (!stored) {
      EXPECT_FALSE(recorded);
    }
  }
  std::cout << "limits from " << kLowest / kKiB << " KiB by " << kStep / kKiB << " KiB: " << started
            << " runs started, " << reported << " ended with the report, " << plain
            << " with the plain line; first whole run at " << whole / kKiB << " KiB\n";
  if (started == 0) GTEST_SKIP() << "no limit is set in this build";
  EXPECT_GT(whole, 0) << "no limit let a whole run through";
  EXPECT_GT(reported, 0) << "memory never ran out within a run";
}

// --check ends with 1 when memory ran out before it could finish, and
// says so; with 0 or 1 by what it found otherwise.
TEST(MemoryLimitTest, CheckEndsWithStatusOneAndSaysWhy) {
  if (!LimitsAreSet()) GTEST_SKIP() << "no limit is set in this build";
  FaultBoard fb;
  int started = 0;
  int outOfMemory = 0;
  long long whole = -1;
  for (long long limit = kLowest; limit <= kHighest; limit += kStep) {
    if (whole >= 0 && limit > whole + kPastWhole) break;
    SCOPED_TRACE(limit / kKiB);
    RunSetup setup = fb.Setup();
    setup.FakeTime.clear();
    setup.Arguments = {"--check", "TODAY"};
    setup.AddressSpaceLimit = limit;
    const RunResult run = RunVisitlog(setup);
    if (NotStarted(run)) continue;
    ++started;
    if (run.Err.find("out of memory") != std::string::npos) {
      EXPECT_TRUE(run.Err == "visitlog: out of memory\n" ||
                  run.Err == "visitlog: --check ran out of memory\n")
          << run.Err;
      EXPECT_EQ(run.ExitStatus, 1);
      ++outOfMemory;
      continue;
    }
    ASSERT_TRUE(run.ExitStatus == 0 || run.ExitStatus == 1) << "signal " << run.Signal << "\n"
                                                            << run.Err;
    EXPECT_NE(run.Out.find("what a run here would use"), std::string::npos) << run.Out;
    if (whole < 0) whole = limit;
  }
  if (started == 0) GTEST_SKIP() << "no limit is set in this build";
  EXPECT_GT(whole, 0);
  EXPECT_GT(outOfMemory, 0);
}

TEST(MemoryLimitTest, BbsviewEndsWithStatusOneAndSaysWhy) {
  if (!LimitsAreSet()) GTEST_SKIP() << "no limit is set in this build";
  FaultBoard fb;
  tools::WriteFileBytes(fb.Board.StorePath(), fb.StoreWith(3));
  int started = 0;
  int outOfMemory = 0;
  long long whole = -1;
  for (long long limit = kLowest; limit <= kHighest; limit += kStep) {
    if (whole >= 0 && limit > whole + kPastWhole) break;
    SCOPED_TRACE(limit / kKiB);
    RunSetup setup;
    setup.Program = std::string(VISITLOG_BINARY_DIR) + "/bbsview";
    setup.Arguments = {"--store", fb.Board.StorePath(), "--csv"};
    setup.AddressSpaceLimit = limit;
    const RunResult run = RunVisitlog(setup);
    if (NotStarted(run)) continue;
    ++started;
    if (run.ExitStatus == 1) {
      EXPECT_EQ(run.Err, "bbsview: out of memory\n");
      ++outOfMemory;
      continue;
    }
    ASSERT_EQ(run.ExitStatus, 0) << "signal " << run.Signal << "\n" << run.Err;
    EXPECT_NE(run.Out.find(",Caller 2,"), std::string::npos) << run.Out;
    if (whole < 0) whole = limit;
  }
  if (started == 0) GTEST_SKIP() << "no limit is set in this build";
  EXPECT_GT(whole, 0);
  EXPECT_GT(outOfMemory, 0);
}

}  // namespace
}  // namespace visitlog::test_support
