// Files held by another node, for the whole run or only for a while: the
// caller store under update, the display file being written, the user file.
// The lock is held through the program's own share modes (OFD locks, which
// belong to the open file, so this test process takes the other node's part).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "faults/fault_board.h"
#include "platform/dos_file.h"

namespace visitlog::test_support {
namespace {

struct HeldFile {
  DosFile File;
  HeldFile(const std::string& path, ShareMode mode) {
    EXPECT_EQ(OpenDosFile(path, mode, &File).Number, 0) << path;
  }
  ~HeldFile() { CloseDosFile(&File); }
};

TEST(LockedFilesTest, StoreHeldForTheWholeRetrySpan) {
  FaultBoard fb;
  tools::WriteFileBytes(fb.Board.StorePath(), fb.StoreWith(2));
  HeldFile held(fb.Board.StorePath(), ShareMode::ReadWriteDenyWrite);
  RunResult run = fb.Run();
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_NE(run.Out.find(ErrorLine(10000, 70, "VISITLOG.DAT")), std::string::npos) << run.Out;
  EXPECT_EQ(fb.StoreRecords().size(), 2u);
}

// At the real clock's pace (faketime fixes the moment only, so no midnight
// falls inside the run), so the 2,500 attempts span seconds and the release
// falls well inside them.
TEST(LockedFilesTest, StoreLetGoDuringTheRetriesIsUpdated) {
  FaultBoard fb;
  tools::WriteFileBytes(fb.Board.StorePath(), fb.StoreWith(2));
  auto held = std::make_unique<HeldFile>(fb.Board.StorePath(), ShareMode::ReadWriteDenyWrite);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    held.reset();
  });
  RunResult run = fb.Run(-1, kFaultTimeAtRealPace);
  release.join();
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(run.Out.find(">> Line"), std::string::npos) << run.Out;
  int32_t dayKey = 0;
  int32_t count = 0;
  std::vector<tools::SampleRecord> records =
      tools::ParseStoreRecords(tools::ReadFileBytes(fb.Board.StorePath()), &dayKey, &count);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(Trimmed(records[2].UserName), "John Doe");
}

TEST(LockedFilesTest, DisplayFileHeldByAnotherWriter) {
  FaultBoard fb;
  tools::WriteFileBytes(fb.Board.StorePath(), fb.StoreWith(2));
  tools::WriteFileBytes(fb.DisplayPath(), "another node's display\r\n");
  HeldFile held(fb.DisplayPath(), ShareMode::CreateDenyWrite);
  RunResult run = fb.Run();
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_NE(run.Out.find(ErrorLine(10130, 70, "TODAY.BBS")), std::string::npos) << run.Out;
  // The caller was recorded before the display file was reached.
  std::vector<tools::SampleRecord> records = fb.StoreRecords();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(Trimmed(records[2].UserName), "John Doe");
}

TEST(LockedFilesTest, UserFileHeldForWriting) {
  FaultBoard fb;
  tools::WriteFileBytes(fb.Board.StorePath(), fb.StoreWith(2));
  HeldFile held(fb.Board.DataDir + "/ALLUSERS.DAT", ShareMode::ReadWriteDenyWrite);
  RunResult run = fb.Run();
  EXPECT_EQ(run.ExitStatus, 0);
  // Either the lookup is refused and reported, or it reads past the lock;
  // the store stays whole either way.
  std::vector<tools::SampleRecord> records = fb.StoreRecords();
  if (run.Out.find(">> Line") != std::string::npos) {
    EXPECT_NE(run.Out.find("on accessing ALLUSERS.DAT <<"), std::string::npos) << run.Out;
    EXPECT_EQ(records.size(), 2u);
  } else {
    EXPECT_EQ(records.size(), 3u);
  }
}

TEST(LockedFilesTest, DropFileVanishedBeforeTheRun) {
  FaultBoard fb;
  tools::WriteFileBytes(fb.Board.StorePath(), fb.StoreWith(2));
  std::remove((fb.Board.NodeDir(1) + "/DOOR.SYS").c_str());
  RunResult run = fb.Run();
  EXPECT_EQ(run.ExitStatus, 0);
  EXPECT_EQ(run.Out.find(">> Line"), std::string::npos) << run.Out;
  EXPECT_EQ(fb.StoreRecords().size(), 2u);
  EXPECT_NE(tools::ReadFileBytes(fb.DisplayPath()).find("Caller 1"), std::string::npos);
}

}  // namespace
}  // namespace visitlog::test_support
