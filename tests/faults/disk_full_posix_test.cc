// A full disk (a file-size limit in the run's process) while the run writes
// the caller store or the display file. The limit's signal SIGXFSZ is left at
// its default action, which would end the run: the run must turn the refused
// write into failure 61 itself.
#include <gtest/gtest.h>

#include "faults/fault_board.h"

namespace visitlog::test_support {
namespace {

TEST(DiskFullTest, StoreAppendFailsAndKeepsEveryEarlierCaller) {
  FaultBoard fb;
  const std::string store = fb.StoreWith(20);
  tools::WriteFileBytes(fb.Board.StorePath(), store);
  // Room for the store as it is, not for one more record.
  RunResult run = fb.Run(static_cast<long long>(store.size()) + 10);
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_NE(run.Out.find(ErrorLine(10090, 61, "VISITLOG.DAT")), std::string::npos) << run.Out;
  std::vector<tools::SampleRecord> records = fb.StoreRecords();
  ASSERT_EQ(records.size(), 20u);
  EXPECT_EQ(Trimmed(records[19].UserName), "Caller 19");
  // The next run with room records its caller behind them.
  RunResult next = fb.Run();
  EXPECT_EQ(next.ExitStatus, 0);
  records = fb.StoreRecords();
  ASSERT_EQ(records.size(), 21u);
  EXPECT_EQ(Trimmed(records[20].UserName), "John Doe");
}

TEST(DiskFullTest, DisplayFileFailsAfterTheCallerIsRecorded) {
  // The limit lets the store (12 + 77 x 41 bytes) grow but stops the display
  // file part of the way through its lines.
  for (long long limit : {3200LL, 3600LL, 4000LL}) {
    SCOPED_TRACE(limit);
    FaultBoard fb;
    tools::WriteFileBytes(fb.Board.StorePath(), fb.StoreWith(40));
    RunResult run = fb.Run(limit);
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_NE(run.Out.find(", error 61 on accessing TODAY.BBS <<"), std::string::npos) << run.Out;
    std::vector<tools::SampleRecord> records = fb.StoreRecords();
    ASSERT_EQ(records.size(), 41u);
    EXPECT_EQ(Trimmed(records[40].UserName), "John Doe");
    // The display file stays as far as it was written: never past the limit.
    EXPECT_LE(static_cast<long long>(tools::ReadFileBytes(fb.DisplayPath()).size()), limit);
  }
}

}  // namespace
}  // namespace visitlog::test_support
