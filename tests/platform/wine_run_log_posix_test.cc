// The Windows program's run log among other nodes: Windows nodes under Wine,
// one of which writes short (the preloaded library makes its writes to the
// log short, as a filling disk does, and Wine's WriteFile ends in that
// write), and Linux nodes of the real program, all appending to one log at
// once. The Windows lock and the POSIX one are the same byte, so the two
// kinds of node take turns; every line is whole, none is glued, and every
// run's line is there unless that run said it could not add it.
//
// The program is run by VISITLOG_WINDOWS_COMMAND, as in
// wine_terminal_posix_test.cc; scripts/checks/wine_console.sh sets it.
// RUN_LOG_RACE_SECONDS sets how long the nodes run (6 seconds unless given).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sample_board.h"
#include "support/run_binary.h"
#include "support/run_log_lines.h"
#include "temp_tree.h"

namespace visitlog {
namespace {

constexpr int kWindowsNodes = 4;  // node 1 writes short
constexpr int kNodes = 8;         // the rest are Linux nodes

std::vector<std::string> WindowsCommand() {
  std::vector<std::string> words;
  const char* text = std::getenv("VISITLOG_WINDOWS_COMMAND");
  std::istringstream in(text != nullptr ? text : "");
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

double RaceSeconds() {
  const char* given = std::getenv("RUN_LOG_RACE_SECONDS");
  const double seconds = given != nullptr ? std::atof(given) : 0;
  return seconds > 0 ? seconds : 6;
}

// A host path as a Windows program under Wine names it (drive Z: is /).
std::string WinePath(const std::string& path) {
  std::string windows = "Z:" + path;
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

TEST(WineRunLogTest, WindowsAndLinuxNodesKeepEveryLineWhileOneWritesShort) {
  const std::vector<std::string> command = WindowsCommand();
  if (command.size() < 2) {
    GTEST_SKIP() << "VISITLOG_WINDOWS_COMMAND is not set: scripts/checks/wine_console.sh runs "
                    "these with the Windows build";
  }
  tools::TempTree tree("visitlog-wine-run-log");
  tools::SampleBoardSetup boardSetup;
  boardSetup.Nodes = kNodes;
  const tools::SampleBoard board = tools::BuildSampleBoard(tree.Join("board"), boardSetup);
  for (int node = 1; node <= kNodes; ++node) {
    tools::SampleCaller caller;
    caller.Node = node;
    caller.Name = test_support::RaceCallerName(node);
    for (char& c : caller.Name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    tools::WriteDoorSys(board, node, caller);
  }
  const std::string log = tree.Join("visitlog.log");

  struct Tally {
    int Runs = 0;
    int Told = 0;
    int BadEnds = 0;
  };
  std::vector<Tally> tallies(kNodes + 1);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(RaceSeconds());
  std::vector<std::thread> nodes;
  for (int node = 1; node <= kNodes; ++node) {
    nodes.emplace_back([&, node] {
      test_support::RunSetup setup;
      setup.Directory = board.NodeDir(node);
      setup.Environment["WCNODEID"] = std::to_string(node);
      setup.Environment["TZ"] = "UTC";
      setup.TimeoutSeconds = 90;
      if (node <= kWindowsNodes) {
        setup.Program = command[0];
        setup.Arguments = {command.begin() + 1, command.end()};
        setup.Environment["WINEDEBUG"] = "-all";
        setup.Environment["VISITLOG_LOG"] = WinePath(log);
      } else {
        setup.Environment["VISITLOG_LOG"] = log;
      }
      setup.Arguments.push_back("NODE" + std::to_string(node));
      setup.Arguments.push_back("-q");
      if (node == 1) {
        setup.Environment["LD_PRELOAD"] = SHORT_WRITES_LIBRARY;
        setup.Environment["SHORT_WRITES_FILE"] = log;
        setup.Environment["SHORT_WRITES_PAUSE_US"] = "300";
      }
      Tally& tally = tallies[static_cast<size_t>(node)];
      while (std::chrono::steady_clock::now() < end) {
        const test_support::RunResult run = test_support::RunVisitlog(setup);
        ++tally.Runs;
        if (run.Err.find("cannot add to the run log") != std::string::npos) ++tally.Told;
        if (run.ExitStatus != 0) ++tally.BadEnds;
      }
    });
  }
  for (std::thread& node : nodes) node.join();

  const test_support::RunLogTally logTally =
      test_support::ReadRunLog(tools::ReadFileBytes(log), kNodes);
  int runs = 0;
  int lines = 0;
  for (int node = 1; node <= kNodes; ++node) {
    const Tally& n = tallies[static_cast<size_t>(node)];
    runs += n.Runs;
    lines += logTally.WholeLines[static_cast<size_t>(node)];
    EXPECT_EQ(n.BadEnds, 0) << "node " << node;
    EXPECT_EQ(logTally.WholeLines[static_cast<size_t>(node)], n.Runs - n.Told) << "node " << node;
    EXPECT_EQ(n.Told, node == 1 ? n.Runs : 0) << "node " << node;
    EXPECT_GT(n.Runs, 0) << "node " << node;
  }
  std::cout << "Windows and Linux nodes: " << runs << " runs, " << tallies[1].Told
            << " told their line was not added, " << lines << " whole lines, "
            << logTally.BrokenLines << " glued or broken\n";
  EXPECT_EQ(logTally.BrokenLines, 0) << (logTally.Broken.empty() ? "" : logTally.Broken[0]);
  EXPECT_TRUE(logTally.EndsWithLineEnd) << "a piece of a line at the log's end";
}

}  // namespace
}  // namespace visitlog
