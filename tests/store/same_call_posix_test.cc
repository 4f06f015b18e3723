// Whole runs of the program for one call that is run more than once: after
// a report the sysop runs the door again, and two runs start at once on one
// DOOR.SYS (a second door in the same event). The call is stored once; the
// runs that find it stored say so on standard error and in the run log.
// (ESC and then a run again is among the terminal tests.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "node_runs.h"
#include "store/store_fixture.h"
#include "support/display_lines.h"
#include "support/run_binary.h"

namespace visitlog {
namespace {

using storetest::kToday;
using storetest::StoreFile;

// The sample call logs off at 14:31; every run here is within two minutes.
constexpr char kFirstRun[] = "@2026-12-22 14:32:00 x50";
constexpr char kRetry[] = "@2026-12-22 14:33:00 x50";

class SameCallTest : public storetest::StoreTest {
 protected:
  void SetUp() override {
    storetest::StoreTest::SetUp();
    tools::WriteDoorSys(board_, 1, tools::SampleCaller{});
    tools::WriteActivityLog(board_, 1, false);
  }

  test_support::RunResult Run(const char* fakeTime) const {
    test_support::RunSetup setup;
    setup.Arguments = {"TODAY", "-k"};
    setup.Directory = board_.NodeDir(1);
    setup.Environment["WCNODEID"] = "1";
    setup.Environment["TZ"] = "UTC";
    setup.Environment["VISITLOG_LOG"] = LogPath();
    setup.FakeTime = fakeTime;
    return test_support::RunVisitlog(setup);
  }

  std::string LogPath() const { return tree_.Path() + "/visitlog.log"; }
  std::string DoorSys() const { return board_.NodeDir(1) + "/DOOR.SYS"; }
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    const std::string text = tools::ReadFileBytes(LogPath());
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
      end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(start, end - start));
    }
    return lines;
  }
};

TEST_F(SameCallTest, AReportThenARetryStoresTheCallOnce) {
  tools::RemoveTree(board_.DisplayDir(0));
  test_support::RunResult first = Run(kFirstRun);
  EXPECT_NE(first.Out.find(">> Line 10130 , error 76 on accessing TODAY.BBS <<"), std::string::npos)
      << first.Out;
  EXPECT_NE(first.Err.find("visitlog: caller John Doe was recorded before the report; a run "
                           "again does not record the call twice\n"),
            std::string::npos)
      << first.Err;
  EXPECT_TRUE(tools::FileExists(DoorSys())) << "a report keeps DOOR.SYS";
  ASSERT_EQ(ReadStore().Count(), 1);

  // The sysop mends the board and runs the door again.
  tools::MakeDirectories(board_.DisplayDir(0));
  test_support::RunResult retry = Run(kRetry);
  EXPECT_EQ(retry.Out.find(">> "), std::string::npos) << retry.Out;
  EXPECT_EQ(retry.Err,
            "visitlog: caller John Doe already recorded: the store holds the same call (node, "
            "log-on, log-off 14:31, name, number of calls, speed, town and error-correction "
            "mark), so nothing was added; -k deleted DOOR.SYS\n");
  StoreFile store = ReadStore();
  EXPECT_EQ(store.DayKey(), kToday);
  EXPECT_EQ(store.Count(), 1);
  EXPECT_FALSE(tools::FileExists(DoorSys())) << "a completed run deletes it under -k";
  const std::vector<std::string> display =
      test_support::SplitLines(tools::ReadFileBytes(board_.DisplayDir(0) + "/TODAY.BBS"));
  ASSERT_EQ(display.size(), 24u);
  EXPECT_NE(display[4].find("John Doe"), std::string::npos) << display[4];
  EXPECT_NE(display[21].find(" 1 call recorded"), std::string::npos) << display[21];

  const std::vector<std::string> log = LogLines();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[0].find("| recorded John Doe; report >> Line 10130"), std::string::npos) << log[0];
  EXPECT_NE(log[1].find("| not recorded: John Doe already recorded | 1 listed |"),
            std::string::npos)
      << log[1];
}

// A second call of the same caller on the same node in the same minutes is
// another call: it counts one call more, and is stored.
TEST_F(SameCallTest, TheCallersNextCallIsStored) {
  ASSERT_EQ(Run(kFirstRun).Err, "");
  tools::SampleCaller next;
  next.CallCount = 13;
  tools::WriteDoorSys(board_, 1, next);
  ASSERT_EQ(Run(kRetry).Err, "");
  EXPECT_EQ(ReadStore().Count(), 2);
}

// Two calls of one account on one node in the same minute, each under a
// minute long: the call count tells them apart, and where it cannot (a count
// above 32,767 is held at 32,767 in the store; a board that writes the same
// count every time) the speed and town still do. Only two such calls alike
// in every field DOOR.SYS gives are taken for one, as the manual says.
TEST_F(SameCallTest, TwoCallsInOneMinuteAreStoredUnlessDoorSysCannotTellThemApart) {
  const struct {
    const char* Label;
    int FirstCount;
    int SecondCount;
    int SecondSpeed;
    std::string SecondFrom;
    std::vector<int> StoredCounts;  // the call counts of the records stored, in order
  } cases[] = {
      {"the next call count", 12, 13, 14400, "Springfield, IL", {12, 13}},
      {"counts above 32,767, another speed", 40000, 40001, 2400, "Springfield, IL", {32767, 32767}},
      {"counts above 32,767, another town", 40000, 40001, 14400, "Shelbyville", {32767, 32767}},
      {"a board that never advances the count, another speed",
       12,
       12,
       2400,
       "Springfield, IL",
       {12, 12}},
      {"counts above 32,767, all else alike", 40000, 40001, 14400, "Springfield, IL", {32767}},
      {"the same count, all else alike", 12, 12, 14400, "Springfield, IL", {12}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    WriteStore(tools::StoreBytes(kToday, {}));
    tools::SampleCaller first;
    first.Logon = "14:31";
    first.CallCount = c.FirstCount;
    tools::WriteDoorSys(board_, 1, first);
    ASSERT_EQ(Run(kFirstRun).Err, "");
    tools::SampleCaller second = first;
    second.CallCount = c.SecondCount;
    second.Speed = c.SecondSpeed;
    second.From = c.SecondFrom;
    tools::WriteDoorSys(board_, 1, second);
    const test_support::RunResult run = Run(kFirstRun);
    EXPECT_EQ(run.Err.find("caller John Doe already recorded") != std::string::npos,
              c.StoredCounts.size() == 1)
        << run.Err;
    StoreFile store = ReadStore();
    ASSERT_EQ(store.Count(), static_cast<int>(c.StoredCounts.size()));
    for (size_t k = 0; k < c.StoredCounts.size(); ++k) {
      EXPECT_EQ(
          storetest::Little(
              store.Bytes,
              storetest::kHeader + storetest::kRecord * k + tools::store_layout::kCallCount, 2),
          c.StoredCounts[k])
          << "record " << k;
    }
  }
}

// Two runs started at the same moment on one DOOR.SYS: whichever takes the
// store's update handle second finds the call the first stored. Ten rounds,
// each on a store of today that holds other calls.
TEST_F(SameCallTest, TwoRunsAtOnceOnOneDropFileStoreTheCallOnce) {
  if (test_support::FaketimeLibrary().empty()) GTEST_SKIP() << "needs faketime";
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<tools::SampleRecord> earlier(static_cast<size_t>(round));
    for (tools::SampleRecord& r : earlier) r.UserName = "Earlier Caller";
    WriteStore(tools::StoreBytes(kToday, earlier));
    tools::WriteDoorSys(board_, 1, tools::SampleCaller{});
    std::vector<tools::NodeRun> runs(2);
    for (tools::NodeRun& run : runs) {
      run.Argv = {VISITLOG_BINARY, "TODAY", "-q"};
      run.Directory = board_.NodeDir(1);
      run.Environment = test_support::FaketimeEnvironment("@2026-12-22 14:32:00");
      run.Environment["WCNODEID"] = "1";
      run.Environment["TZ"] = "UTC";
    }
    tools::NodeRunGroup group;
    group.Start(runs);
    group.Release();
    group.Wait({}, 60);
    ASSERT_FALSE(group.TimedOut());
    int already = 0;
    for (const tools::NodeRunResult& result : group.Results()) {
      EXPECT_EQ(result.ExitStatus, 0);
      EXPECT_EQ(result.Out.find(">> "), std::string::npos) << result.Out;
      if (result.Err.find("caller John Doe already recorded") != std::string::npos) ++already;
    }
    EXPECT_EQ(already, 1);
    StoreFile store = ReadStore();
    ASSERT_EQ(store.Count(), round + 1);
    EXPECT_EQ(store.UserName(round).substr(0, 8), "John Doe");
  }
}

}  // namespace
}  // namespace visitlog
