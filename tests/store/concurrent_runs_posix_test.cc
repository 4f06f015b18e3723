// Many nodes at once on one caller store: real program runs started at the
// same moment, each in its own node directory with its own DOOR.SYS, on a
// store that is today's, missing or yesterday's; and runs killed at random
// moments, after which the store still counts only records that were written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "node_runs.h"
#include "store/store_fixture.h"
#include "support/run_binary.h"

namespace visitlog {
namespace {

using storetest::kHeader;
using storetest::kRecord;
using storetest::kToday;
using storetest::kYesterday;
using storetest::StoreFile;

constexpr int kNodes = 16;

enum class Before { Today, None, Yesterday };

class ConcurrentRunsTest : public storetest::StoreTest {
 protected:
  // "CALLER R<round> N<node>" as the board keeps it, and as the store keeps it.
  static std::string BoardName(int round, int node) {
    return "CALLER R" + std::to_string(round) + " N" + std::to_string(node);
  }
  static std::string StoredName(int round, int node) {
    std::string name = "Caller R" + std::to_string(round) + " N" + std::to_string(node);
    name.resize(25, ' ');
    return name;
  }

  void PrepareStore(Before before) const {
    std::remove(board_.StorePath().c_str());
    std::vector<tools::SampleRecord> old(before == Before::Today ? 5 : 30);
    for (tools::SampleRecord& r : old) r.UserName = "Earlier Caller";
    if (before == Before::Today) WriteStore(tools::StoreBytes(kToday, old));
    if (before == Before::Yesterday) WriteStore(tools::StoreBytes(kYesterday, old));
  }

  // Writes every node's DOOR.SYS and activity log and makes the runs.
  std::vector<tools::NodeRun> Runs(int round) const {
    std::vector<tools::NodeRun> runs;
    for (int node = 1; node <= kNodes; ++node) {
      tools::SampleCaller caller;
      caller.Name = BoardName(round, node);
      caller.Node = node;
      caller.Logoff = "14:33";
      tools::WriteDoorSys(board_, node, caller);
      tools::WriteActivityLog(board_, node, node % 3 == 0);
      tools::NodeRun run;
      run.Argv = {VISITLOG_BINARY, "TODAY", "-q"};
      run.Directory = board_.NodeDir(node);
      for (const auto& [name, value] : test_support::FaketimeEnvironment(storetest::kFakeNow)) {
        run.Environment[name] = value;
      }
      run.Environment["WCNODEID"] = std::to_string(node);
      runs.push_back(run);
    }
    return runs;
  }

  // The store's counted records by name; fails on a record counted but not
  // written by a run (a name that is neither a caller of the round nor an
  // earlier one) and on a record past the end of the file.
  std::map<std::string, int> CountedNames(const StoreFile& store) const {
    std::map<std::string, int> names;
    EXPECT_EQ(store.Version(), "3.30");
    EXPECT_EQ(store.DayKey(), kToday);
    EXPECT_GE(store.Bytes.size(), kHeader + kRecord * static_cast<size_t>(store.Count()))
        << "the header counts records past the end";
    for (int k = 0; k < store.Count(); ++k) {
      if (kHeader + kRecord * static_cast<size_t>(k + 1) > store.Bytes.size()) break;
      ++names[store.UserName(k)];
    }
    return names;
  }
};

TEST_F(ConcurrentRunsTest, SixteenNodesAtOnceLoseNoCaller) {
  if (test_support::FaketimeLibrary().empty()) GTEST_SKIP() << "needs faketime";
  const std::pair<Before, const char*> starts[] = {{Before::Today, "today's store"},
                                                   {Before::None, "no store"},
                                                   {Before::Yesterday, "yesterday's store"}};
  int round = 0;
  for (const auto& [before, label] : starts) {
    for (int repeat = 0; repeat < 3; ++repeat) {
      SCOPED_TRACE(std::string(label) + " repeat " + std::to_string(repeat));
      ++round;
      PrepareStore(before);
      tools::NodeRunGroup group;
      group.Start(Runs(round));
      group.Release();
      group.Wait();
      for (size_t i = 0; i < group.Results().size(); ++i) {
        const tools::NodeRunResult& r = group.Results()[i];
        EXPECT_EQ(r.ExitStatus, 0) << "node " << i + 1 << r.Err;
        EXPECT_EQ(r.Out.find(">> Line"), std::string::npos) << "node " << i + 1 << ": " << r.Out;
      }
      StoreFile store = ReadStore();
      const int earlier = before == Before::Today ? 5 : 0;
      EXPECT_EQ(store.Count(), earlier + kNodes);
      std::map<std::string, int> names = CountedNames(store);
      for (int node = 1; node <= kNodes; ++node) {
        EXPECT_EQ(names[StoredName(round, node)], 1) << "node " << node;
      }
      EXPECT_EQ(names["Earlier Caller           "], earlier);
      // The display file written last lists every caller stored before it,
      // whatever order the runs finished writing in, and its footer says so.
      const std::string display = tools::ReadFileBytes(board_.DisplayDir(0) + "/TODAY.BBS");
      for (int node = 1; node <= kNodes; ++node) {
        EXPECT_NE(display.find(StoredName(round, node).substr(0, 20)), std::string::npos)
            << "node " << node << " not listed";
      }
      EXPECT_NE(display.find(" " + std::to_string(earlier + kNodes) + " calls recorded"),
                std::string::npos)
          << display;
      if (before == Before::Yesterday) {
        EXPECT_EQ(store.Bytes.size(), kHeader + 30 * kRecord) << "never shortened";
      }
    }
  }
}

TEST_F(ConcurrentRunsTest, RunsKilledAtRandomMomentsLeaveASoundStore) {
  if (test_support::FaketimeLibrary().empty()) GTEST_SKIP() << "needs faketime";
  std::mt19937 random(20261222);
  const Before starts[] = {Before::None, Before::Yesterday, Before::Today};
  int round = 100;
  for (int repeat = 0; repeat < 12; ++repeat) {
    const Before before = starts[repeat % 3];
    SCOPED_TRACE("repeat " + std::to_string(repeat));
    ++round;
    PrepareStore(before);
    tools::NodeRunGroup group;
    group.Start(Runs(round));
    // Six nodes are killed, each at its own moment in the first 12 ms (a round takes about 20).
    std::vector<int> order(kNodes);
    for (int i = 0; i < kNodes; ++i) order[static_cast<size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), random);
    std::vector<std::pair<int, int>> kills;  // (microseconds after the start, run)
    for (int i = 0; i < 6; ++i) {
      kills.push_back(
          {std::uniform_int_distribution<int>(0, 12000)(random), order[static_cast<size_t>(i)]});
    }
    std::sort(kills.begin(), kills.end());
    std::set<int> killed;
    const auto start = std::chrono::steady_clock::now();
    group.Release();
    for (const auto& [at, run] : kills) {
      std::this_thread::sleep_until(start + std::chrono::microseconds(at));
      group.Kill(static_cast<size_t>(run));
      killed.insert(run);
    }
    group.Wait();

    StoreFile store = ReadStore();
    std::map<std::string, int> names = CountedNames(store);
    int counted = 0;
    for (int node = 1; node <= kNodes; ++node) {
      const int seen = names[StoredName(round, node)];
      counted += seen;
      EXPECT_LE(seen, 1) << "node " << node << " counted twice";
      const tools::NodeRunResult& r = group.Results()[static_cast<size_t>(node - 1)];
      if (r.Signal == 0) {
        EXPECT_EQ(seen, 1) << "node " << node << " ran to its end: " << r.Out;
        EXPECT_EQ(r.Out.find(">> Line"), std::string::npos) << r.Out;
      }
    }
    const int earlier = before == Before::Today ? 5 : 0;
    EXPECT_EQ(names["Earlier Caller           "], earlier);
    EXPECT_EQ(store.Count(), earlier + counted) << "only callers of this round are counted";

    // The next run reads the store and adds its caller behind the others.
    tools::SampleCaller next;
    next.Name = "NEXT CALLER";
    next.Logoff = "14:33";
    tools::WriteDoorSys(board_, 1, next);
    test_support::RunSetup setup;
    setup.Arguments = {"TODAY", "-q"};
    setup.Directory = board_.NodeDir(1);
    setup.Environment["WCNODEID"] = "1";
    setup.FakeTime = storetest::kFakeNow;
    test_support::RunResult after = test_support::RunVisitlog(setup);
    EXPECT_EQ(after.Out.find(">> Line"), std::string::npos) << after.Out;
    StoreFile again = ReadStore();
    EXPECT_EQ(again.Count(), store.Count() + 1);
    EXPECT_EQ(again.UserName(store.Count()), "Next Caller              ");
    EXPECT_EQ(again.Bytes.substr(kHeader, kRecord * static_cast<size_t>(store.Count())),
              store.Bytes.substr(kHeader, kRecord * static_cast<size_t>(store.Count())));
  }
}

}  // namespace
}  // namespace visitlog
