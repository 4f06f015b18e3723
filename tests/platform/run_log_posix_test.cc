// The run log keeps every node's line: many nodes of the real program append
// to one log at once while one of them writes short (a preloaded library
// makes its writes to the log short, as a filling disk does), or while the
// log's own file system is full and its pages come and go. Every line is
// whole, none is glued to another, and every run's line is in the log
// unless that run said it could not add it.
//
// Every run takes the log's lock for its line: a lock another process keeps
// is waited for, within a bound.
//
// RUN_LOG_RACE_SECONDS sets how long the nodes run (3 seconds unless given),
// for a longer race by hand.
#include "platform/run_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos_file.h"
#include "platform/failure.h"
#include "sample_board.h"
#include "support/run_binary.h"
#include "support/run_log_lines.h"
#include "support/small_tmpfs_posix.h"
#include "support/virtual_clock.h"
#include "temp_tree.h"

namespace visitlog {
namespace {

constexpr int kNodes = 13;

double RaceSeconds() {
  const char* given = std::getenv("RUN_LOG_RACE_SECONDS");
  const double seconds = given != nullptr ? std::atof(given) : 0;
  return seconds > 0 ? seconds : 3;
}

struct NodeTally {
  int Runs = 0;
  int Told = 0;     // said on standard error that its line was not added
  int BadEnds = 0;  // exit status other than 0
};

// Every node runs the program again and again for `seconds`, each in its
// own thread; setupFor gives node n's run.
std::vector<NodeTally> RunNodesFor(double seconds,
                                   const std::function<test_support::RunSetup(int)>& setupFor) {
  std::vector<NodeTally> tallies(kNodes + 1);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::vector<std::thread> nodes;
  for (int node = 1; node <= kNodes; ++node) {
    nodes.emplace_back([&, node] {
      const test_support::RunSetup setup = setupFor(node);
      NodeTally& tally = tallies[static_cast<size_t>(node)];
      while (std::chrono::steady_clock::now() < end) {
        const test_support::RunResult run = test_support::RunVisitlog(setup);
        ++tally.Runs;
        if (run.Err.find("cannot add to the run log") != std::string::npos) ++tally.Told;
        if (run.ExitStatus != 0) ++tally.BadEnds;
      }
    });
  }
  for (std::thread& node : nodes) node.join();
  return tallies;
}

class RunLogRaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tools::SampleBoardSetup setup;
    setup.Nodes = kNodes;
    board_ = tools::BuildSampleBoard(tree_.Join("board"), setup);
    for (int node = 1; node <= kNodes; ++node) {
      tools::SampleCaller caller;
      caller.Node = node;
      caller.Name = test_support::RaceCallerName(node);
      for (char& c : caller.Name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      tools::WriteDoorSys(board_, node, caller);
    }
  }

  // Node n's run: its own display file, so that the nodes meet at the
  // store and the log only; the host's clock (no report pauses here).
  test_support::RunSetup NodeRun(int node, const std::string& log) const {
    test_support::RunSetup setup;
    setup.Arguments = {"NODE" + std::to_string(node), "-q"};
    setup.Directory = board_.NodeDir(node);
    setup.Environment["WCNODEID"] = std::to_string(node);
    setup.Environment["TZ"] = "UTC";
    setup.Environment["VISITLOG_LOG"] = log;
    setup.TimeoutSeconds = 60;
    return setup;
  }

  // Every line whole, each run's line there unless it said otherwise.
  static void ExpectEveryLineKept(const std::vector<NodeTally>& nodes,
                                  const test_support::RunLogTally& log, const std::string& what) {
    int runs = 0;
    int told = 0;
    int lost = 0;
    int lines = 0;
    for (int node = 1; node <= kNodes; ++node) {
      const NodeTally& n = nodes[static_cast<size_t>(node)];
      const int kept = log.WholeLines[static_cast<size_t>(node)];
      const int added = n.Runs - n.Told;
      runs += n.Runs;
      told += n.Told;
      lines += kept;
      EXPECT_EQ(n.BadEnds, 0) << "node " << node;
      EXPECT_EQ(kept, added) << "node " << node << "'s lines";
      lost += std::max(0, added - log.Starts[static_cast<size_t>(node)]);
    }
    std::cout << what << ": " << runs << " runs, " << told << " told their line was not added, "
              << lines << " whole lines; " << lost << " lines lost, " << log.BrokenLines
              << " glued or broken\n";
    EXPECT_EQ(log.BrokenLines, 0) << (log.Broken.empty() ? "" : log.Broken[0]);
    EXPECT_TRUE(log.EndsWithLineEnd) << "a piece of a line at the log's end";
  }

  tools::TempTree tree_{"visitlog-run-log"};
  tools::SampleBoard board_;
};

// Node 1's every write to the log goes down in part and its next fails as
// on a full disk, and node 1 then stands still for a moment, while twelve
// nodes append as fast as they run.
TEST_F(RunLogRaceTest, ANodeWritingShortTakesNoOtherNodesLine) {
  const std::string log = tree_.Join("visitlog.log");
  const std::vector<NodeTally> nodes = RunNodesFor(RaceSeconds(), [&](int node) {
    test_support::RunSetup setup = NodeRun(node, log);
    if (node == 1) {
      for (const auto& [name, value] : test_support::PreloadEnvironment(SHORT_WRITES_LIBRARY))
        setup.Environment[name] = value;
      setup.Environment["SHORT_WRITES_FILE"] = log;
      setup.Environment["SHORT_WRITES_PAUSE_US"] = "300";
    }
    return setup;
  });
  const test_support::RunLogTally tally =
      test_support::ReadRunLog(tools::ReadFileBytes(log), kNodes);
  ExpectEveryLineKept(nodes, tally, "one node writing short");
  // The short node said so each time, and left nothing of its lines.
  EXPECT_GT(nodes[1].Runs, 0);
  EXPECT_EQ(nodes[1].Told, nodes[1].Runs);
  for (int node = 2; node <= kNodes; ++node) {
    EXPECT_EQ(nodes[static_cast<size_t>(node)].Told, 0) << "node " << node;
  }
}

// The log alone on a small tmpfs that a filler keeps full, freeing a page
// or a few for a moment and taking them again, so that runs meet a full
// disk at the start of a line, in its middle, or not at all.
TEST_F(RunLogRaceTest, OnAFullFileSystemEveryLineIsWholeOrTold) {
  const std::string mount = tree_.Join("small");
  tools::MakeDirectories(mount);
  const std::string log = mount + "/visitlog.log";
  const std::string kept = tree_.Join("kept.log");
  const std::string tallies = tree_.Join("tallies");
  const test_support::SmallTmpfsRun run =
      test_support::RunWithSmallTmpfs(mount, 4 << 20, [&]() -> int {
        std::atomic<bool> racing{true};
        std::thread filler([&] {
          const int fd = open((mount + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
          if (fd < 0) return;
          static char page[4096];
          unsigned seed = 1;
          while (racing) {
            // Full for a while, then a few pages free for a moment.
            while (write(fd, page, sizeof page) == static_cast<ssize_t>(sizeof page)) {
            }
            seed = seed * 1103515245 + 12345;
            usleep(seed % 2000);
            const off_t size = lseek(fd, 0, SEEK_END);
            const off_t freed = 4096 * static_cast<off_t>(1 + (seed >> 16) % 3);
            if (ftruncate(fd, size > freed ? (size / 4096) * 4096 - freed : 0) != 0) break;
            lseek(fd, 0, SEEK_END);
            usleep((seed >> 8) % 100);
          }
          close(fd);
        });
        const std::vector<NodeTally> nodes =
            RunNodesFor(RaceSeconds(), [&](int node) { return NodeRun(node, log); });
        racing = false;
        filler.join();
        std::string text;
        for (int node = 1; node <= kNodes; ++node) {
          const NodeTally& n = nodes[static_cast<size_t>(node)];
          text += std::to_string(n.Runs) + " " + std::to_string(n.Told) + " " +
                  std::to_string(n.BadEnds) + "\n";
        }
        tools::WriteFileBytes(tallies, text);
        tools::WriteFileBytes(kept, tools::FileExists(log) ? tools::ReadFileBytes(log) : "");
        return 0;
      });
  if (!run.Mounted) GTEST_SKIP() << "no small tmpfs can be mounted here: " << run.WhyNot;
  ASSERT_EQ(run.ExitStatus, 0);
  std::vector<NodeTally> nodes(kNodes + 1);
  std::istringstream in(tools::ReadFileBytes(tallies));
  for (int node = 1; node <= kNodes; ++node) {
    NodeTally& n = nodes[static_cast<size_t>(node)];
    in >> n.Runs >> n.Told >> n.BadEnds;
  }
  ExpectEveryLineKept(nodes, test_support::ReadRunLog(tools::ReadFileBytes(kept), kNodes),
                      "full tmpfs");
  int told = 0;
  for (const NodeTally& n : nodes) told += n.Told;
  EXPECT_GT(told, 0) << "the disk was never full for a line";
}

// The log's lock as another process holds it: an open-file-description lock
// on the same byte, on a description of the test's own.
class LogLockHolder {
 public:
  explicit LogLockHolder(const std::string& path)
      : fd_(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644)) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kShareLockOffset;
    lock.l_len = 1;
    held_ = fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &lock) == 0;
  }
  ~LogLockHolder() { Release(); }
  LogLockHolder(const LogLockHolder&) = delete;
  LogLockHolder& operator=(const LogLockHolder&) = delete;
  bool Held() const { return held_; }
  void Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  bool held_ = false;
};

// On the tests' virtual clock: the bound passes at once, and the wait is
// seen to take it.
TEST(RunLogLockTest, ALogLockedPastTheBoundGetsNoLine) {
  tools::TempTree tree;
  const std::string path = tree.Join("visitlog.log");
  tools::WriteFileBytes(path, "an earlier line\n");
  LogLockHolder holder(path);
  ASSERT_TRUE(holder.Held());
  const double before = test_support::VirtualSecondsSlept();
  const FileFailure failure = AppendRunLogLine(path, "this run's line\n");
  const double waited = test_support::VirtualSecondsSlept() - before;
  EXPECT_EQ(failure.Number, kPermissionDenied);
  EXPECT_EQ(failure.Reason, kRunLogHeldReason);
  EXPECT_GE(waited, kRunLogLockSeconds);
  EXPECT_LE(waited, kRunLogLockSeconds + 0.1);
  EXPECT_EQ(tools::ReadFileBytes(path), "an earlier line\n");
  holder.Release();
  EXPECT_EQ(AppendRunLogLine(path, "this run's line\n").Number, kNoFailure);
  EXPECT_EQ(tools::ReadFileBytes(path), "an earlier line\nthis run's line\n");
}

// Whole runs: a holder that lets go within the bound is waited for, and the
// run's line follows; one that never lets go costs the run the bound (on
// faketime's clock, fifty times fast) and the run says so.
TEST(RunLogLockTest, ARunWaitsForTheLogsLockWithinTheBound) {
  if (test_support::FaketimeLibrary().empty()) GTEST_SKIP() << "needs faketime";
  struct Case {
    const char* What;
    double LetGoAfter;  // real seconds, < 0: never
    const char* FakeTime;
    bool Added;
  };
  const Case cases[] = {
      {"let go after 0.3 s", 0.3, "@2026-12-22 14:32:00", true},
      {"never let go", -1, "@2026-12-22 14:32:00 x50", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    tools::TempTree tree;
    const tools::SampleBoard board =
        tools::BuildSampleBoard(tree.Join("board"), tools::SampleBoardSetup{});
    tools::WriteDoorSys(board, 1, tools::SampleCaller{});
    const std::string log = tree.Join("visitlog.log");
    LogLockHolder holder(log);
    ASSERT_TRUE(holder.Held());
    std::thread letGo([&] {
      if (c.LetGoAfter < 0) return;
      std::this_thread::sleep_for(std::chrono::duration<double>(c.LetGoAfter));
      holder.Release();
    });
    test_support::RunSetup setup;
    setup.Arguments = {"TODAY", "-q"};
    setup.Directory = board.NodeDir(1);
    setup.Environment["WCNODEID"] = "1";
    setup.Environment["TZ"] = "UTC";
    setup.Environment["VISITLOG_LOG"] = log;
    setup.FakeTime = c.FakeTime;
    const test_support::RunResult run = test_support::RunVisitlog(setup);
    letGo.join();
    EXPECT_EQ(run.ExitStatus, 0);
    const std::string text = tools::ReadFileBytes(log);
    if (c.Added) {
      EXPECT_EQ(run.Err, "");
      EXPECT_EQ(text.substr(0, 45), "2026-12-22 14:32:00 node 1 | recorded John Do") << text;
      EXPECT_GE(run.Seconds, c.LetGoAfter);
    } else {
      EXPECT_EQ(run.Err, "visitlog: cannot add to the run log " + log +
                             " (VISITLOG_LOG): locked by another process for over 2 seconds\n");
      EXPECT_EQ(text, "");
      EXPECT_LT(run.Seconds, kRunLogLockSeconds) << "the bound on faketime's clock";
    }
  }
}

}  // namespace
}  // namespace visitlog
