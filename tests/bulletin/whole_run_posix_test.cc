// Whole runs of the program on a sample board: the caller is recorded, the
// display file is rewritten from the whole store, and DOOR.SYS is deleted
// under -k only after a completed run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sample_board.h"
#include "support/display_lines.h"
#include "support/run_binary.h"
#include "temp_tree.h"

namespace visitlog {
namespace {

using tools::SampleRecord;

// The run's clock: 22 December 2026, 14:34, fifty times fast (a report's
// ten-second pause takes a fifth of a second).
constexpr char kFakeTime[] = "@2026-12-22 14:34:00 x50";
// The store's day key for the date in kFakeTime, as year, month and day in two digits each: 26,
// 12, 22. The two constants must be changed together, because Stored() compares the key of the
// store with this one.
constexpr int32_t kToday = 261222;

using test_support::SplitLines;

// Each test gets its own sample board and runs the real program in node 1's directory. SetUp
// prepares the caller but writes no DOOR.SYS; a test that wants a caller calls WriteDoorSys
// itself, before Run.
class WholeRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    board_ = tools::BuildSampleBoard(tree_.Path(), tools::SampleBoardSetup{});
    caller_.Logon = "14:02";
    // One minute before the run's clock starts at 14:34, so the call has just ended when the
    // program looks at it.
    caller_.Logoff = "14:33";
    caller_.Node = 1;
  }

  // The directory and WCNODEID both name node 1, the node whose DOOR.SYS the tests write and look
  // for. Every run starts again at kFakeTime, however many runs a test makes.
  test_support::RunResult Run(std::vector<std::string> arguments) const {
    test_support::RunSetup setup;
    setup.Arguments = std::move(arguments);
    setup.Directory = board_.NodeDir(1);
    setup.Environment["WCNODEID"] = "1";
    setup.FakeTime = kFakeTime;
    return test_support::RunVisitlog(setup);
  }

  std::string DoorSys() const { return board_.NodeDir(1) + "/DOOR.SYS"; }
  std::string Display() const { return board_.DisplayDir(0) + "/TODAY.BBS"; }

  // Reads the store back from disk and hands over its record count through count. A wrong day key
  // fails the test but does not stop it, so the caller's own checks still run.
  std::vector<SampleRecord> Stored(int32_t* count) const {
    int32_t dayKey = 0;
    std::vector<SampleRecord> records =
        tools::ParseStoreRecords(tools::ReadFileBytes(board_.StorePath()), &dayKey, count);
    EXPECT_EQ(dayKey, kToday);
    return records;
  }

  // board_ is built inside this tree, so tree_ is declared first: members are destroyed in reverse
  // order and the tree outlives the board.
  tools::TempTree tree_;
  tools::SampleBoard board_;
  tools::SampleCaller caller_;
};

// Times are hours and minutes written as one number, not minutes since midnight: 930 is 9:30, and
// 1000 to 1045 is 45 minutes.
SampleRecord Earlier(int node, int logon, int logoff, const std::string& name) {
  SampleRecord r;
  r.Node = node;
  r.LogonTime = logon;
  r.LogoffTime = logoff;
  r.UserName = name;
  r.From = "Elsewhere";
  r.Speed = 9600;
  r.CallCount = 7;
  return r;
}

TEST_F(WholeRunTest, RecordsTheCallerAndRewritesTheDisplayFile) {
  tools::WriteFileBytes(board_.StorePath(),
                        tools::StoreBytes(kToday, {Earlier(2, 900, 930, "Early Bird"),
                                                   Earlier(3, 1000, 1045, "Mid Morning")}));
  // No 'x' occurs in the text expected below, so a single one left in the file would show that old
  // content survived, for instance a tail that was not cut off.
  tools::WriteFileBytes(Display(), std::string(5000, 'x'));
  tools::WriteDoorSys(board_, 1, caller_);
  test_support::RunResult result = Run({"TODAY", "-c:0"});
  ASSERT_EQ(result.ExitStatus, 0);
  // The exit status alone proves little, as a run that ends in an error report also exits with 0.
  // The absence of the ">> " that opens a report is what shows the run went through.
  EXPECT_EQ(result.Out.find(">> "), std::string::npos) << result.Out;

  int32_t count = 0;
  std::vector<SampleRecord> records = Stored(&count);
  // Fatal on purpose, since records[2] is read next. The new caller comes third, after the two
  // records already in the store.
  ASSERT_EQ(count, 3);
  EXPECT_EQ(records[2].LogonTime, 1402);
  EXPECT_EQ(records[2].LogoffTime, 1433);

  std::string bytes = tools::ReadFileBytes(Display());
  EXPECT_EQ(bytes.find('x'), std::string::npos) << "the old file is gone";
  std::vector<std::string> lines = SplitLines(bytes);
  // Also fatal, because the checks below index lines up to 23.
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_NE(lines[0].find(" The Sample Board: Todays callers "), std::string::npos);
  EXPECT_NE(lines[1].find("Tuesday, December 22, 2026 @1A@\xb3@07@"), std::string::npos);
  EXPECT_EQ(lines[4].substr(0, 35), "  @07@ 9:00  9:30 @03@ 30  @0E@Earl");
  EXPECT_EQ(lines[5].substr(0, 35), "  @07@10:00 10:45 @03@ 45  @0E@Mid ");
  EXPECT_EQ(lines[6],
            "  @07@14:02 14:33 @03@ 31  @0E@John Doe             @0A@Springfield, IL     "
            "@0F@14400/EC@0A@   12 @0B@  1");
  // The sum over all three callers, the stored ones included: 30 + 45 + 31 = 106 minutes, which is
  // 1 hour 46.
  EXPECT_EQ(lines[22].substr(0, 40), "@30@  Total System usage: 1 Hour 46 minu");
  EXPECT_EQ(lines[23], "@PAUSE@@CLS@");
  EXPECT_TRUE(tools::FileExists(DoorSys())) << "no -k";
}

TEST_F(WholeRunTest, KillOptionDeletesDoorSysAfterACompletedRun) {
  tools::WriteDoorSys(board_, 1, caller_);
  test_support::RunResult result = Run({"TODAY", "-k"});
  ASSERT_EQ(result.ExitStatus, 0);
  EXPECT_EQ(result.Out.find(">> "), std::string::npos) << result.Out;
  EXPECT_FALSE(tools::FileExists(DoorSys()));
  int32_t count = 0;
  Stored(&count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(SplitLines(tools::ReadFileBytes(Display())).size(), 24u);
}

TEST_F(WholeRunTest, KillOptionLeavesDoorSysAfterAReport) {
  tools::WriteDoorSys(board_, 1, caller_);
  // With its directory gone the display file cannot be created, which brings on the report
  // expected below.
  tools::RemoveTree(board_.DisplayDir(0));
  test_support::RunResult result = Run({"TODAY", "-k"});
  ASSERT_EQ(result.ExitStatus, 0);
  EXPECT_NE(result.Out.find(">> Line 10130 , error 76 on accessing TODAY.BBS <<"),
            std::string::npos)
      << result.Out;
  // Deleting DOOR.SYS depends on the run completing, not on the caller being stored: the store
  // already holds the call here, yet the file stays.
  EXPECT_TRUE(tools::FileExists(DoorSys()));
  // The caller recorded before the report stays.
  int32_t count = 0;
  Stored(&count);
  EXPECT_EQ(count, 1);
}

TEST_F(WholeRunTest, WithoutDoorSysTheDisplayIsStillRewritten) {
  tools::WriteFileBytes(board_.StorePath(),
                        tools::StoreBytes(kToday, {Earlier(2, 900, 930, "Early Bird")}));
  // The three runs share one board and one store, so a run that added a record would also upset
  // the count of the next. The -k runs show that having no DOOR.SYS to delete is not reported as
  // an error.
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"TODAY"}, {"TODAY", "-k"}, {"TODAY", "/b", "-k"}}) {
    test_support::RunResult result = Run(arguments);
    ASSERT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Out.find(">> "), std::string::npos) << result.Out;
    int32_t count = 0;
    Stored(&count);
    EXPECT_EQ(count, 1) << "no caller to add";
    // Only the argument list with /b has three entries, so its length tells which file the run
    // writes.
    bool bulletin = arguments.size() == 3;
    std::string path = bulletin ? board_.BulletinDir(0) + "/TODAY.BBS" : Display();
    std::vector<std::string> lines = SplitLines(tools::ReadFileBytes(path));
    ASSERT_EQ(lines.size(), bulletin ? 8u : 24u) << arguments.size();
    EXPECT_NE(lines[4].find("Early Bird"), std::string::npos);
    // The calls line is the last but one of the bulletin's 8 lines, but the last but two of the
    // display file's 24, which ends with an extra pause line.
    EXPECT_NE(lines[bulletin ? 6 : 21].find(" 1 call recorded"), std::string::npos);
  }
}

}  // namespace
}  // namespace visitlog
