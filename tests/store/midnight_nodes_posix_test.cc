// Two nodes on machines whose clocks differ by 7 seconds take turns across
// midnight, each run on its own faketime clock. The first run of the node
// ahead starts the new day's store; the node behind, still at 23:59:5x, must
// append to it instead of taking it for another day and starting afresh (and
// the node ahead then doing the same back): every call of the new day stays.
// Before the day's last ten minutes a store of the next day is another day's.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "node_runs.h"
#include "sample_board.h"
#include "store/store_fixture.h"
#include "support/run_binary.h"

namespace visitlog {
namespace {

using storetest::StoreFile;

// Each run's clock: the runs come 2 seconds apart from 23:59:50 on node 1's
// clock; node 2's clock is 7 seconds ahead.
struct Turn {
  int Node;
  int Second;  // seconds after 23:59:50 on 22 December 2026, on the node's own clock
};

std::string FakeTimeAt(int second) {
  const int total = 23 * 3600 + 59 * 60 + 50 + second;
  const int day = 22 + total / 86400;
  const int inDay = total % 86400;
  char text[64];
  std::snprintf(text, sizeof text, "@2026-12-%02d %02d:%02d:%02d", day, inDay / 3600,
                inDay / 60 % 60, inDay % 60);
  return text;
}

class MidnightNodesTest : public storetest::StoreTest {};

TEST_F(MidnightNodesTest, NodesSecondsApartKeepEveryCallOfTheNewDay) {
  if (test_support::FaketimeLibrary().empty()) GTEST_SKIP() << "needs faketime";
  std::vector<Turn> turns;
  for (int i = 0; i < 10; ++i) {
    const int node = 1 + i % 2;
    turns.push_back({node, 2 * i + (node == 2 ? 7 : 0)});
  }
  int firstOfNewDay = -1;
  for (size_t i = 0; i < turns.size(); ++i) {
    const Turn& turn = turns[i];
    SCOPED_TRACE("turn " + std::to_string(i) + " " + FakeTimeAt(turn.Second));
    if (firstOfNewDay < 0 && turn.Second >= 10) firstOfNewDay = static_cast<int>(i);
    tools::SampleCaller caller;
    caller.Name = "CALLER T" + std::to_string(i);
    caller.Node = turn.Node;
    caller.Logon = "23:40";
    caller.Logoff = "23:59";  // within two minutes of every turn
    tools::WriteDoorSys(board_, turn.Node, caller);
    tools::WriteActivityLog(board_, turn.Node, false);
    test_support::RunSetup setup;
    setup.Arguments = {"TODAY", "-q"};
    setup.Directory = board_.NodeDir(turn.Node);
    setup.Environment["WCNODEID"] = std::to_string(turn.Node);
    setup.FakeTime = FakeTimeAt(turn.Second);
    test_support::RunResult run = test_support::RunVisitlog(setup);
    ASSERT_EQ(run.Out.find(">> Line"), std::string::npos) << run.Out;
  }
  // Turn 3 (node 2 at 00:00:03) is the first of the new day; every turn from
  // there on, node 1's at 23:59:58 included, is kept in order in the new
  // day's store.
  ASSERT_EQ(firstOfNewDay, 3);
  StoreFile store = ReadStore();
  EXPECT_EQ(store.DayKey(), 261223);
  ASSERT_EQ(store.Count(), static_cast<int>(turns.size()) - firstOfNewDay);
  for (int k = 0; k < store.Count(); ++k) {
    std::string expected = "Caller T" + std::to_string(firstOfNewDay + k);
    expected.resize(25, ' ');
    EXPECT_EQ(store.UserName(k), expected) << k;
  }
}

// A store of the next day, left by a node whose clock is ahead, is taken
// as the current day's only from 23:50:00 to 23:59:59 on the run's clock; at
// any other time it is started afresh, as another day's store is.
TEST_F(MidnightNodesTest, ANextDaysStoreIsTheCurrentDaysOnlyInTheLastTenMinutes) {
  if (test_support::FaketimeLibrary().empty()) GTEST_SKIP() << "needs faketime";
  const struct {
    const char* FakeTime;
    const char* Logoff;  // within two minutes of the run
    int32_t DayAfter;
    int CountAfter;
  } cases[] = {
      {"@2026-12-22 14:34:00", "14:33", 261222, 1},
      {"@2026-12-22 23:49:59", "23:49", 261222, 1},
      {"@2026-12-22 23:50:00", "23:50", 261223, 4},
      {"@2026-12-22 23:59:59", "23:59", 261223, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.FakeTime);
    std::vector<tools::SampleRecord> earlier(3);
    for (tools::SampleRecord& r : earlier) {
      r.UserName = "AHEAD OF TIME";
      r.LogonTime = 2340;
      r.LogoffTime = 2345;
    }
    WriteStore(tools::StoreBytes(261223, earlier));
    tools::SampleCaller caller;
    caller.Logon = "23:40";
    caller.Logoff = c.Logoff;
    tools::WriteDoorSys(board_, 1, caller);
    test_support::RunSetup setup;
    setup.Arguments = {"TODAY", "-q"};
    setup.Directory = board_.NodeDir(1);
    setup.Environment["WCNODEID"] = "1";
    setup.FakeTime = c.FakeTime;
    test_support::RunResult run = test_support::RunVisitlog(setup);
    ASSERT_EQ(run.Out.find(">> Line"), std::string::npos) << run.Out;
    StoreFile store = ReadStore();
    EXPECT_EQ(store.DayKey(), c.DayAfter);
    ASSERT_EQ(store.Count(), c.CountAfter);
    EXPECT_EQ(store.UserName(c.CountAfter - 1).substr(0, 8), "John Doe");
  }
}

// The clock of one run: `seconds` after 23:59:40 on 22 December 2026, and
// `days` days off.
std::string ClockAt(int seconds, int days) {
  const int total = 23 * 3600 + 59 * 60 + 40 + seconds;
  const int day = 22 + days + total / 86400;
  const int inDay = total % 86400;
  char text[64];
  std::snprintf(text, sizeof text, "@2026-12-%02d %02d:%02d:%02d", day, inDay / 3600,
                inDay / 60 % 60, inDay % 60);
  return text;
}

// Sixteen nodes with clocks up to 20 seconds apart run at once, round after
// round, across midnight; for a few rounds one node's clock is a day ahead
// and another's a day behind. Every call recorded is in exactly one of the
// store and the archive's day files, none twice in any file, and each day's
// file holds only calls of its day.
TEST_F(MidnightNodesTest, SixteenNodesAcrossMidnightKeepEveryCallOnce) {
  if (test_support::FaketimeLibrary().empty()) GTEST_SKIP() << "needs faketime";
  constexpr int kNodes = 16;
  constexpr int kRounds = 12;
  const std::string archive = board_.Home + "/DATA/ARCHIVE";
  std::map<std::string, int> expected;  // every caller a run reported recorded
  for (int round = 0; round < kRounds; ++round) {
    std::vector<tools::NodeRun> runs;
    for (int node = 1; node <= kNodes; ++node) {
      // Clocks from 20 seconds behind to 20 seconds ahead of the middle one.
      const int offset = (node - 1) * 40 / (kNodes - 1) - 20;
      int days = 0;
      if (round >= 4 && round < 7 && node == 15) days = 1;
      if (round >= 5 && round < 8 && node == 16) days = -1;
      const int second = 3 * round + offset;
      const std::string clock = ClockAt(second, days);
      tools::SampleCaller caller;
      caller.Name = "N" + std::to_string(node) + " R" + std::to_string(round);
      caller.Node = node;
      // The log-off minute as the node's clock shows it: recorded.
      caller.Logon = clock.substr(12, 2) + ":00";
      caller.Logoff = clock.substr(12, 5);
      tools::WriteDoorSys(board_, node, caller);
      tools::NodeRun run;
      run.Argv = {VISITLOG_BINARY, "TODAY", "-q", "-k"};
      run.Directory = board_.NodeDir(node);
      run.Environment = test_support::FaketimeEnvironment(clock);
      run.Environment["WCNODEID"] = std::to_string(node);
      run.Environment["TZ"] = "UTC";
      runs.push_back(run);
    }
    tools::NodeRunGroup group;
    group.Start(runs);
    group.Release();
    group.Wait({}, 120);
    ASSERT_FALSE(group.TimedOut());
    for (int node = 1; node <= kNodes; ++node) {
      const tools::NodeRunResult& result = group.Results()[static_cast<size_t>(node - 1)];
      EXPECT_EQ(result.Out.find(">> Line"), std::string::npos) << node << " " << result.Out;
      EXPECT_EQ(result.Err.find("not recorded"), std::string::npos) << node << " " << result.Err;
      expected["N" + std::to_string(node) + " R" + std::to_string(round)] = 0;
    }
  }
  std::vector<std::string> files = {board_.StorePath()};
  for (const auto& entry : std::filesystem::directory_iterator(archive)) {
    files.push_back(entry.path().string());
  }
  EXPECT_GE(files.size(), 3u) << "the day before, the day, and the wrong days";
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    int32_t day = 0;
    int32_t count = 0;
    const std::vector<tools::SampleRecord> records =
        tools::ParseStoreRecords(tools::ReadFileBytes(file), &day, &count);
    std::map<std::string, int> inFile;
    for (const tools::SampleRecord& r : records) {
      std::string name = r.UserName;
      while (!name.empty() && name.back() == ' ') name.pop_back();
      EXPECT_EQ(++inFile[name], 1) << name << " twice in one file";
      ASSERT_TRUE(expected.count(name)) << name;
      ++expected[name];
    }
  }
  for (const auto& [name, seen] : expected) EXPECT_EQ(seen, 1) << name;
}

}  // namespace
}  // namespace visitlog
