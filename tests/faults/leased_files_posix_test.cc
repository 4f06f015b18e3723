// Whole runs while another process holds a lease on one of the board files
// the run opens, and lets go a moment after the run's open breaks it: what
// Samba does on a share with kernel oplocks when an SMB client (a Windows
// node reading the board) has an oplock on the file. The open waits for the
// break; nothing is reported, the caller is recorded, and the exclusion list
// is applied.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "faults/fault_board.h"
#include "support/lease_holder_posix.h"

namespace visitlog::test_support {
namespace {

struct LeasedCase {
  const char* Name;
  std::string (*Path)(const FaultBoard&);
};

const LeasedCase kLeasedCases[] = {
    {"MAKEWILD.DAT", [](const FaultBoard& fb) { return fb.Board.Home + "/MAKEWILD.DAT"; }},
    {"CONFDESC.DAT", [](const FaultBoard& fb) { return fb.Board.Home + "/CONFDESC.DAT"; }},
    {"VISITLOG.NOT", [](const FaultBoard& fb) { return fb.Board.Home + "/VISITLOG.NOT"; }},
    {"DOOR.SYS", [](const FaultBoard& fb) { return fb.Board.NodeDir(1) + "/DOOR.SYS"; }},
    {"ACTIVITY.001", [](const FaultBoard& fb) { return fb.Board.Home + "/ACTIVITY.001"; }},
    {"ALLUSERS.DAT", [](const FaultBoard& fb) { return fb.Board.DataDir + "/ALLUSERS.DAT"; }},
    {"VISITLOG.DAT", [](const FaultBoard& fb) { return fb.Board.StorePath(); }},
    {"TODAY.BBS", [](const FaultBoard& fb) { return fb.DisplayPath(); }},
};

// A moment in real time; the run's clock goes fifty times as fast.
constexpr double kReleaseAfter = 0.2;

TEST(LeasedFilesTest, RunWaitsForTheBreakOfEveryBoardFile) {
  for (const LeasedCase& leased : kLeasedCases) {
    SCOPED_TRACE(leased.Name);
    FaultBoard fb;
    // Today's store with a caller the exclusion list names (U:TROUBLE MAKER).
    std::vector<tools::SampleRecord> records(2);
    records[0].UserName = "Trouble Maker";
    records[1].UserName = "Caller 1";
    tools::WriteFileBytes(fb.Board.StorePath(), tools::StoreBytes(kFaultDay, records));
    tools::WriteFileBytes(fb.DisplayPath(), "yesterday's display\r\n");
    RunResult run;
    {
      LeaseHolder holder(leased.Path(fb), kReleaseAfter);
      if (!holder.Held()) GTEST_SKIP() << "no leases here: " << holder.WhyNot();
      run = fb.Run();
      EXPECT_TRUE(holder.Broken()) << "the run never opened it";
    }
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_EQ(run.Out.find(">> Line"), std::string::npos) << run.Out;
    EXPECT_EQ(run.Out.find("ERROR"), std::string::npos) << run.Out;
    EXPECT_EQ(run.Err, "");
    const std::vector<tools::SampleRecord> after = fb.StoreRecords();
    EXPECT_EQ(after.size(), 3u);
    if (after.size() == 3) {
      EXPECT_EQ(Trimmed(after[2].UserName), "John Doe");
    }
    const std::string display = tools::ReadFileBytes(fb.DisplayPath());
    EXPECT_NE(display.find("John Doe"), std::string::npos);
    EXPECT_NE(display.find("Caller 1"), std::string::npos);
    EXPECT_EQ(display.find("Trouble Maker"), std::string::npos) << "an excluded caller listed";
  }
}

}  // namespace
}  // namespace visitlog::test_support
