// The sample-board tool: the tree it writes is one the program runs on, from
// every node directory it names.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "sample_board.h"
#include "support/run_binary.h"
#include "temp_tree.h"

namespace visitlog {
namespace {

const std::string kTool = std::string(VISITLOG_BINARY_DIR) + "/make_sample_board";

TEST(MakeSampleBoardTest, TheProgramRunsOnEveryNodeItNames) {
  tools::TempTree tree;
  test_support::RunSetup make;
  make.Program = kTool;
  make.Arguments = {tree.Join("board"), "--nodes", "4"};
  test_support::RunResult made = test_support::RunVisitlog(make);
  ASSERT_EQ(made.ExitStatus, 0) << made.Err;

  const std::string home = tree.Join("board") + "/WC";
  for (const char* file : {"/MAKEWILD.DAT", "/CONFDESC.DAT", "/VISITLOG.NOT", "/ACTIVITY.002",
                           "/DATA/ALLUSERS.DAT", "/DATA/VISITLOG.DAT"}) {
    EXPECT_TRUE(tools::FileExists(home + file)) << file;
  }
  // The store holds earlier calls of today.
  std::time_t clock = std::time(nullptr);
  std::tm now{};
  localtime_r(&clock, &now);
  int32_t dayKey = 0, count = 0;
  std::vector<tools::SampleRecord> records =
      tools::ParseStoreRecords(tools::ReadFileBytes(home + "/DATA/VISITLOG.DAT"), &dayKey, &count);
  EXPECT_EQ(dayKey, tools::DayKeyOf(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday));
  EXPECT_GE(records.size(), 3u);

  for (int node = 1; node <= 4; ++node) {
    const std::string nodeDir = home + "/NODES/NODE" + std::to_string(node);
    EXPECT_NE(made.Out.find(nodeDir), std::string::npos) << "names node " << node;
    EXPECT_NE(made.Out.find("WCNODEID=" + std::to_string(node)), std::string::npos);
    ASSERT_TRUE(tools::FileExists(nodeDir + "/DOOR.SYS")) << node;
    test_support::RunSetup run;
    run.Arguments = {"TODAY", "-p", "-q"};
    run.Directory = nodeDir;
    run.Environment["WCNODEID"] = std::to_string(node);
    test_support::RunResult result = test_support::RunVisitlog(run);
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Out.find("ERROR"), std::string::npos) << result.Out;
    EXPECT_EQ(result.Out.find(">> "), std::string::npos) << result.Out;
    EXPECT_LT(result.Seconds, 5) << "no report pause";
  }
  EXPECT_TRUE(tools::FileExists(home + "/DISPLAY/C0/TODAY.BBS"));
}

TEST(MakeSampleBoardTest, RefusesAMissingDirectoryOrBadNodeCount) {
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {}, {"x", "--nodes", "0"}, {"x", "--nodes", "100"}, {"--bogus"}}) {
    test_support::RunSetup make;
    make.Program = kTool;
    make.Arguments = arguments;
    tools::TempTree tree;
    make.Directory = tree.Path();
    test_support::RunResult result = test_support::RunVisitlog(make);
    EXPECT_EQ(result.ExitStatus, 2);
    EXPECT_NE(result.Err.find("usage: make_sample_board"), std::string::npos);
  }
}

}  // namespace
}  // namespace visitlog
