// A caller store cut at every length from 0 to the end of its third record
// (a disk that lost the end of the file, a copy that stopped short). Every
// run completes and leaves a store that reads, with this run's caller last.
#include <gtest/gtest.h>

#include <algorithm>

#include "faults/fault_board.h"

namespace visitlog::testing {
namespace {

TEST(StoreCutTest, EveryLengthUpToThreeRecords) {
  FaultBoard fb;
  const std::string whole = fb.StoreWith(3);
  ASSERT_EQ(whole.size(), 12u + 77u * 3u);
  for (size_t length = 0; length <= whole.size(); ++length) {
    SCOPED_TRACE("store cut at " + std::to_string(length));
    tools::WriteFileBytes(fb.Board.StorePath(), whole.substr(0, length));
    tools::WriteDoorSys(fb.Board, 1, tools::SampleCaller());
    RunResult run = fb.Run();
    ASSERT_EQ(run.ExitStatus, 0);
    EXPECT_EQ(run.Out.find(">> Line"), std::string::npos) << run.Out;
    std::vector<tools::SampleRecord> records = fb.StoreRecords();
    // A store that ends inside a record counts only the records it holds
    // whole (a cut header holds none); the run's caller comes behind them.
    const size_t whole = length < 12 ? 0 : (length - 12) / 77;
    const size_t expected = whole + 1;
    ASSERT_EQ(records.size(), expected);
    EXPECT_EQ(Trimmed(records.back().UserName), "John Doe");
    EXPECT_EQ(records.back().Node, 1);
    // The records the cut left whole are still there as they were.
    for (size_t k = 0; k < whole; ++k) {
      EXPECT_EQ(Trimmed(records[k].UserName), "Caller " + std::to_string(k));
    }
    // The display file lists the day.
    EXPECT_NE(tools::ReadFileBytes(fb.DisplayPath()).find("John Doe"), std::string::npos);
  }
}

}  // namespace
}  // namespace visitlog::testing
