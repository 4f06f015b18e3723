// A VISITLOG.NOT that is there but cannot be read (refused like a file held
// by another process: failure 70): the run repeats the open as it does for
// the other held board files, uses the list once it can be read, and when it
// never can, goes on without it and says so on standard error, in the run
// log and in --check. A missing list stays silent. Permission bits stand in
// for the holder (they do not stop root, so these run as an ordinary user).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "faults/fault_board.h"

namespace visitlog::test_support {
namespace {

// Today's store with a caller the exclusion list names (U:TROUBLE MAKER).
void WriteStoreWithExcludedCaller(const FaultBoard& fb) {
  std::vector<tools::SampleRecord> records(2);
  records[0].UserName = "Trouble Maker";
  records[1].UserName = "Caller 1";
  tools::WriteFileBytes(fb.Board.StorePath(), tools::StoreBytes(kFaultDay, records));
}

std::string ListPath(const FaultBoard& fb) {
  return fb.Board.Home + "/VISITLOG.NOT";
}

bool DisplayLists(const FaultBoard& fb, const std::string& name) {
  return tools::ReadFileBytes(fb.DisplayPath()).find(name) != std::string::npos;
}

RunSetup WithRunLog(const FaultBoard& fb, RunSetup setup) {
  setup.Environment["VISITLOG_LOG"] = fb.Tree.Join("run.log");
  return setup;
}

TEST(UnreadExclusionListTest, NeverReadableIsToldAndTheRunGoesOn) {
  FaultBoard fb;
  WriteStoreWithExcludedCaller(fb);
  ASSERT_EQ(chmod(ListPath(fb).c_str(), 0), 0);
  RunResult run = fb.RunAsOrdinaryUser(WithRunLog(fb, fb.Setup()));
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(run.Out.find(">> Line"), std::string::npos) << run.Out;
  EXPECT_EQ(fb.StoreRecords().size(), 3u) << "the caller is recorded";
  const std::string told = "visitlog: exclusion list not read: " + ListPath(fb) + ": ";
  EXPECT_NE(run.Err.find(told), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("; the display file lists the callers it names"), std::string::npos)
      << run.Err;
  const std::string log = tools::ReadFileBytes(fb.Tree.Join("run.log"));
  EXPECT_NE(log.find("| recorded John Doe; exclusion list not read: " + ListPath(fb)),
            std::string::npos)
      << log;
  EXPECT_TRUE(DisplayLists(fb, "Trouble Maker")) << "the run went on without the list";
}

// At the real clock's pace, so the repeated opens span seconds and the
// list becomes readable well inside them.
TEST(UnreadExclusionListTest, ReadableDuringTheRetriesIsUsed) {
  FaultBoard fb;
  WriteStoreWithExcludedCaller(fb);
  ASSERT_EQ(chmod(ListPath(fb).c_str(), 0), 0);
  std::thread letGo([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    chmod(ListPath(fb).c_str(), 0644);
  });
  RunResult run = fb.RunAsOrdinaryUser(WithRunLog(fb, fb.Setup(kFaultTimeAtRealPace)));
  letGo.join();
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(run.Err, "");
  EXPECT_GE(run.Seconds, 0.2) << "the run did not wait for the list";
  EXPECT_FALSE(DisplayLists(fb, "Trouble Maker")) << "an excluded caller listed";
  EXPECT_TRUE(DisplayLists(fb, "Caller 1"));
}

TEST(UnreadExclusionListTest, MissingListIsSilent) {
  FaultBoard fb;
  WriteStoreWithExcludedCaller(fb);
  ASSERT_EQ(std::remove(ListPath(fb).c_str()), 0);
  RunResult run = fb.RunAsOrdinaryUser(WithRunLog(fb, fb.Setup()));
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(run.Err, "");
  EXPECT_EQ(tools::ReadFileBytes(fb.Tree.Join("run.log")).find("exclusion"), std::string::npos);
  EXPECT_TRUE(DisplayLists(fb, "Trouble Maker"));
}

TEST(UnreadExclusionListTest, CheckReportsTheUnreadList) {
  FaultBoard fb;
  WriteStoreWithExcludedCaller(fb);
  ASSERT_EQ(chmod(ListPath(fb).c_str(), 0), 0);
  RunSetup setup = fb.Setup();
  setup.Arguments = {"--check", "TODAY"};
  RunResult run = fb.RunAsOrdinaryUser(setup);
  EXPECT_EQ(run.ExitStatus, 1) << "a problem found";
  EXPECT_NE(run.Out.find("PROBLEM: exclusion list not read: " + ListPath(fb) + ": "),
            std::string::npos)
      << run.Out;
  EXPECT_NE(run.Out.find("a run would list the callers it names"), std::string::npos) << run.Out;
}

}  // namespace
}  // namespace visitlog::test_support
