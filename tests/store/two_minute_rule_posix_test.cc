// The two-minute rule through whole runs, each on faketime's clock in the
// zone TZ names: what a run records against DOOR.SYS's log-off time (the
// board's clock) and the host's time of day. Everything the count of minutes
// passes still passes (a later log-off within the same hour included); a
// board's clock up to two minutes ahead passes across an hour and midnight
// too; and on the day a zone springs forward the two minutes before the run
// are real minutes, so a call that ended 90 seconds before the run is
// recorded although the clock has jumped an hour meanwhile.
#include <gtest/gtest.h>
#include <time.h>

#include <cstdio>
#include <string>

#include "sample_board.h"
#include "store/store_fixture.h"
#include "support/run_binary.h"

namespace visitlog {
namespace {

struct RuleCase {
  const char* Zone;
  const char* Utc;     // the run's moment, yyyy-mm-dd hh:mm:ss in UTC
  const char* Local;   // the same moment in the zone: the run log's stamp
  const char* Logoff;  // DOOR.SYS line 45
  bool Recorded;
};

constexpr RuleCase kCases[] = {
    // As the count of minutes has it.
    {"UTC", "2026-12-22 14:34:59", "2026-12-22 14:34:59", "14:32", true},
    {"UTC", "2026-12-22 14:35:00", "2026-12-22 14:35:00", "14:32", false},
    {"UTC", "2026-12-23 00:01:30", "2026-12-23 00:01:30", "23:59", true},
    {"UTC", "2026-12-23 00:02:00", "2026-12-23 00:02:00", "23:59", false},
    {"UTC", "2026-12-22 10:58:50", "2026-12-22 10:58:50", "10:59", true},
    {"UTC", "2026-12-22 10:05:00", "2026-12-22 10:05:00", "10:59", true},  // later, same hour
    // The board's clock a little ahead, across an hour and midnight.
    {"UTC", "2026-12-22 10:59:50", "2026-12-22 10:59:50", "11:00", true},
    {"UTC", "2026-12-22 10:59:00", "2026-12-22 10:59:00", "11:01", true},
    {"UTC", "2026-12-22 10:59:00", "2026-12-22 10:59:00", "11:02", false},
    {"UTC", "2026-12-22 23:59:50", "2026-12-22 23:59:50", "00:00", true},
    {"UTC", "2026-12-22 23:58:10", "2026-12-22 23:58:10", "00:00", true},
    {"UTC", "2026-12-22 23:59:59", "2026-12-22 23:59:59", "00:02", false},
    // Spring forward: 02:00 becomes 03:00 (Berlin 29 March, New York 8 March).
    {"Europe/Berlin", "2026-03-29 01:00:30", "2026-03-29 03:00:30", "01:59", true},  // 90 s later
    {"Europe/Berlin", "2026-03-29 01:01:59", "2026-03-29 03:01:59", "01:59", true},
    {"Europe/Berlin", "2026-03-29 01:02:00", "2026-03-29 03:02:00", "01:59", false},
    {"Europe/Berlin", "2026-03-29 01:00:30", "2026-03-29 03:00:30", "01:57", false},
    {"Europe/Berlin", "2026-03-29 00:59:30", "2026-03-29 01:59:30", "03:00", true},  // board ahead
    {"America/New_York", "2026-03-08 07:00:30", "2026-03-08 03:00:30", "01:59", true},
    {"America/New_York", "2026-03-08 07:00:30", "2026-03-08 03:00:30", "02:59", true},  // count: 1
    {"America/New_York", "2026-03-08 07:00:30", "2026-03-08 03:00:30", "01:57", false},
    // Fall back: 03:00 becomes 02:00 again (Berlin 25 October).
    {"Europe/Berlin", "2026-10-25 00:59:30", "2026-10-25 02:59:30", "02:00", true},  // board ahead
    {"Europe/Berlin", "2026-10-25 01:00:30", "2026-10-25 02:00:30", "02:59", true},
    {"Europe/Berlin", "2026-10-25 00:59:30", "2026-10-25 02:59:30", "02:03", false},
};

// Seconds since 1970 of a UTC text yyyy-mm-dd hh:mm:ss.
long long UtcSeconds(const char* text) {
  tm fields{};
  EXPECT_EQ(std::sscanf(text, "%d-%d-%d %d:%d:%d", &fields.tm_year, &fields.tm_mon, &fields.tm_mday,
                        &fields.tm_hour, &fields.tm_min, &fields.tm_sec),
            6);
  fields.tm_year -= 1900;
  fields.tm_mon -= 1;
  return static_cast<long long>(timegm(&fields));
}

class TwoMinuteRuleTest : public storetest::StoreTest {};

TEST_F(TwoMinuteRuleTest, WholeRunsInTheirZones) {
  const std::string log = tree_.Join("run.log");
  for (const RuleCase& c : kCases) {
    SCOPED_TRACE(std::string(c.Zone) + " " + c.Local + ", log-off " + c.Logoff);
    tools::SampleCaller caller;
    caller.Logon = "00:00";
    caller.Logoff = c.Logoff;
    tools::WriteDoorSys(board_, 1, caller);
    tools::WriteActivityLog(board_, 1, false);
    std::remove(board_.StorePath().c_str());
    std::remove(log.c_str());
    test_support::RunSetup setup;
    setup.Arguments = {"TODAY", "-q"};
    setup.Directory = board_.NodeDir(1);
    setup.Environment["WCNODEID"] = "1";
    setup.Environment["TZ"] = c.Zone;
    setup.Environment["VISITLOG_LOG"] = log;
    // The moment as seconds since 1970, so an hour a zone shows twice is
    // no question.
    setup.Environment["FAKETIME_FMT"] = "%s";
    setup.FakeTime = "@" + std::to_string(UtcSeconds(c.Utc));
    const test_support::RunResult run = test_support::RunVisitlog(setup);
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_EQ(run.Out.find(">> Line"), std::string::npos) << run.Out;
    const std::string logged = tools::ReadFileBytes(log);
    EXPECT_EQ(logged.substr(0, 19), c.Local) << logged;
    EXPECT_EQ(ReadStore().Count(), c.Recorded ? 1 : 0) << logged;
    EXPECT_EQ(logged.find("| recorded John Doe |") != std::string::npos, c.Recorded) << logged;
  }
}

}  // namespace
}  // namespace visitlog
