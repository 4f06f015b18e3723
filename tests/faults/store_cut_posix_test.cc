// A caller store cut at every length from 0 to the end of its third record
// (a disk that lost the end of the file, a copy that stopped short). Every
// run completes and leaves a store that reads, with this run's caller last.
#include <gtest/gtest.h>

#include <algorithm>

#include "faults/fault_board.h"

namespace visitlog::test_support {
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

// Found by the store fuzz harness: an 11-byte store of today whose cut count
// reads as 3,354,163 records. The run once appended behind all of them (a
// 258 MB file) and listed them all; it must record its caller as the first.
TEST(StoreCutTest, CutCountOfMillionsFromTheFuzzer) {
  FaultBoard fb;
  std::string bytes = fb.StoreWith(0).substr(0, 8) + "3.3";
  ASSERT_EQ(bytes.size(), 11u);
  tools::WriteFileBytes(fb.Board.StorePath(), bytes);
  RunResult run = fb.Run();
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(run.Out.find(">> Line"), std::string::npos) << run.Out;
  std::vector<tools::SampleRecord> records = fb.StoreRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(Trimmed(records[0].UserName), "John Doe");
  EXPECT_LT(tools::ReadFileBytes(fb.Board.StorePath()).size(), 1000u);
  EXPECT_LT(tools::ReadFileBytes(fb.DisplayPath()).size(), 10000u);
}

}  // namespace
}  // namespace visitlog::test_support
