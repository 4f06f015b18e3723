// A day that cannot be kept: the archive directory read-only, a file in its
// place, the archive held by another process, the disk full during the
// archive's write, a run killed during it. The store is never started afresh
// before its day is kept: the run ends with a report naming the archive file,
// the store and DOOR.SYS stay as they were, standard error says why, and
// --check names the problem beforehand. The next run that can keep the day
// completes the union.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "faults/fault_board.h"
#include "platform/dos_file.h"

namespace visitlog::test_support {
namespace {

constexpr int32_t kYesterday = 261221;

struct ArchiveBoard : FaultBoard {
  std::string ArchiveDir() const { return Board.Home + "/DATA/ARCHIVE"; }
  std::string ArchiveFile() const { return ArchiveDir() + "/VL261221.DAT"; }
  // Yesterday's store of `count` callers.
  std::vector<tools::SampleRecord> Yesterday(int count) const {
    std::vector<tools::SampleRecord> records(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
      records[static_cast<size_t>(k)].UserName = "Yesterday " + std::to_string(k);
    }
    return records;
  }
  RunSetup KeepSetup() const {
    RunSetup setup = Setup();
    setup.Arguments = {"TODAY", "-q", "-k"};
    setup.Environment["VISITLOG_ARCHIVE"] = std::nullopt;
    return setup;
  }
  std::string DoorSys() const { return Board.NodeDir(1) + "/DOOR.SYS"; }
};

// The records of a store-format file, and whether each is there once.
std::vector<std::string> RecordsOf(const std::string& bytes) {
  int32_t day = 0;
  int32_t count = 0;
  tools::ParseStoreRecords(bytes, &day, &count);
  std::vector<std::string> records;
  for (int32_t k = 0; k < count; ++k) records.push_back(bytes.substr(12 + 77 * k, 77));
  return records;
}

struct FaultCase {
  const char* Label;
  // Makes the fault before the run; may hold something until the returned
  // function is called (after the run).
  std::function<std::function<void()>(const ArchiveBoard&)> Make;
  std::string Report;        // the report's line
  std::string CheckProblem;  // what --check says beforehand ("" when it cannot know)
  bool AsOrdinaryUser = false;
};

TEST(DayArchiveFaultsTest, ADayNotKeptLeavesTheStoreAndDoorSysAsTheyWere) {
  if (FaketimeLibrary().empty()) GTEST_SKIP() << "needs faketime";
  const FaultCase cases[] = {
      {"a file in the archive directory's place",
       [](const ArchiveBoard& b) {
         tools::WriteFileBytes(b.ArchiveDir(), "a file");
         return std::function<void()>([] {});
       },
       ErrorLine(10041, 75, "VL261221.DAT"), "is a file, where the days are kept"},
      {"the archive directory read-only",
       [](const ArchiveBoard& b) {
         std::filesystem::create_directory(b.ArchiveDir());
         chmod(b.ArchiveDir().c_str(), 0555);
         return std::function<void()>([] {});
       },
       ErrorLine(10042, 70, "VL261221.DAT"), "this account may not write in", true},
      {"the data directory read-only, no archive directory yet",
       [](const ArchiveBoard& b) {
         chmod((b.Board.Home + "/DATA").c_str(), 0555);
         return std::function<void()>([] {});
       },
       ErrorLine(10041, 70, "VL261221.DAT"), "this account may not make", true},
      {"the archive held by another process beyond the retries",
       [](const ArchiveBoard& b) {
         std::filesystem::create_directory(b.ArchiveDir());
         auto held = std::make_shared<DosFile>();
         EXPECT_EQ(OpenDosFile(b.ArchiveFile(), ShareMode::ReadWriteDenyWrite, held.get()).Number,
                   0);
         return std::function<void()>([held] { CloseDosFile(held.get()); });
       },
       ErrorLine(10042, 70, "VL261221.DAT"), ""},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.Label);
    ArchiveBoard b;
    const std::string store = tools::StoreBytes(kYesterday, b.Yesterday(30));
    tools::WriteFileBytes(b.Board.StorePath(), store);
    const std::string doorSys = tools::ReadFileBytes(b.DoorSys());
    const std::function<void()> letGo = c.Make(b);
    if (!c.CheckProblem.empty()) {
      RunSetup check = b.Setup(kFaultTimeAtRealPace);
      check.Arguments = {"--check", "TODAY"};
      const RunResult checked = c.AsOrdinaryUser ? b.RunAsOrdinaryUser(check) : RunVisitlog(check);
      EXPECT_EQ(checked.ExitStatus, 1) << checked.Out;
      EXPECT_NE(checked.Out.find("PROBLEM: a run that starts the store afresh for a new day "
                                 "would end with the error-line report"),
                std::string::npos)
          << checked.Out;
      EXPECT_NE(checked.Out.find(c.CheckProblem), std::string::npos) << checked.Out;
      // The directory as the sysop finds it on this host.
      EXPECT_NE(checked.Out.find("archive               " + b.ArchiveDir() + ": "),
                std::string::npos)
          << checked.Out;
    }
    const RunResult run =
        c.AsOrdinaryUser ? b.RunAsOrdinaryUser(b.KeepSetup()) : RunVisitlog(b.KeepSetup());
    letGo();
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_NE(run.Out.find(c.Report), std::string::npos) << run.Out;
    EXPECT_EQ(tools::ReadFileBytes(b.Board.StorePath()), store);
    EXPECT_EQ(tools::ReadFileBytes(b.DoorSys()), doorSys) << "DOOR.SYS stays for a run again";
    EXPECT_NE(run.Err.find("visitlog: " + c.Report), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("visitlog: the store still holds the 30 calls of day 261221: it is "
                           "started afresh only once they are kept in VL261221.DAT"),
              std::string::npos)
        << run.Err;

    // Mended, the next run keeps the day and records the caller.
    chmod((b.Board.Home + "/DATA").c_str(), 0755);
    if (std::filesystem::is_regular_file(b.ArchiveDir())) std::filesystem::remove(b.ArchiveDir());
    if (std::filesystem::exists(b.ArchiveDir())) chmod(b.ArchiveDir().c_str(), 0755);
    const RunResult next = RunVisitlog(b.KeepSetup());
    EXPECT_EQ(next.Out.find(">> Line"), std::string::npos) << next.Out;
    EXPECT_EQ(tools::ReadFileBytes(b.ArchiveFile()), store);
    ASSERT_EQ(b.StoreRecords().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(b.DoorSys()));
  }
}

TEST(DayArchiveFaultsTest, ADiskFullDuringTheWriteKeepsTheArchiveWhole) {
  if (FaketimeLibrary().empty()) GTEST_SKIP() << "needs faketime";
  ArchiveBoard b;
  std::vector<tools::SampleRecord> earlier = b.Yesterday(2);
  for (tools::SampleRecord& r : earlier) r.UserName = "Kept Before " + r.UserName;
  const std::string archived = tools::StoreBytes(kYesterday, earlier);
  std::filesystem::create_directory(b.ArchiveDir());
  tools::WriteFileBytes(b.ArchiveFile(), archived);
  const std::string store = tools::StoreBytes(kYesterday, b.Yesterday(30));
  tools::WriteFileBytes(b.Board.StorePath(), store);
  const std::string doorSys = tools::ReadFileBytes(b.DoorSys());
  // Room for the store as it is and for some of the records the archive
  // would take, not for all of them.
  RunSetup setup = b.KeepSetup();
  setup.FileSizeLimit = static_cast<long long>(store.size());
  const RunResult run = RunVisitlog(setup);
  EXPECT_NE(run.Out.find(ErrorLine(10044, 61, "VL261221.DAT")), std::string::npos) << run.Out;
  EXPECT_EQ(tools::ReadFileBytes(b.Board.StorePath()), store);
  EXPECT_EQ(tools::ReadFileBytes(b.DoorSys()), doorSys);
  // The archive counts what it held, all of it still there.
  const std::string cut = tools::ReadFileBytes(b.ArchiveFile());
  EXPECT_GT(cut.size(), archived.size()) << "the write began";
  EXPECT_EQ(RecordsOf(cut), RecordsOf(archived));

  const RunResult next = RunVisitlog(b.KeepSetup());
  EXPECT_EQ(next.Out.find(">> Line"), std::string::npos) << next.Out;
  std::vector<tools::SampleRecord> all = earlier;
  const std::vector<tools::SampleRecord> yesterday = b.Yesterday(30);
  all.insert(all.end(), yesterday.begin(), yesterday.end());
  EXPECT_EQ(tools::ReadFileBytes(b.ArchiveFile()), tools::StoreBytes(kYesterday, all));
  EXPECT_EQ(b.StoreRecords().size(), 1u);
}

// What a run killed while it writes the archive leaves: some of the store's
// records behind the archive's count, the last one cut, the count not yet
// raised, the store not yet started afresh. The next run completes it.
TEST(DayArchiveFaultsTest, ARunKilledDuringTheWriteIsCompletedByTheNext) {
  if (FaketimeLibrary().empty()) GTEST_SKIP() << "needs faketime";
  ArchiveBoard b;
  const std::vector<tools::SampleRecord> yesterday = b.Yesterday(30);
  const std::string store = tools::StoreBytes(kYesterday, yesterday);
  tools::WriteFileBytes(b.Board.StorePath(), store);
  std::filesystem::create_directory(b.ArchiveDir());
  const std::vector<tools::SampleRecord> before(yesterday.begin(), yesterday.begin() + 4);
  const std::string killed = tools::StoreBytes(kYesterday, before, "3.30", 2) +
                             tools::StoreRecordBytes(yesterday[4]).substr(0, 40);
  tools::WriteFileBytes(b.ArchiveFile(), killed);
  const RunResult next = RunVisitlog(b.KeepSetup());
  EXPECT_EQ(next.Out.find(">> Line"), std::string::npos) << next.Out;
  EXPECT_EQ(tools::ReadFileBytes(b.ArchiveFile()), store);
  EXPECT_EQ(b.StoreRecords().size(), 1u);

  // And a real kill at any moment of the keeping loses nothing either: the
  // next run always ends with every call once in the archive.
  for (int attempt = 0; attempt < 20; ++attempt) {
    SCOPED_TRACE(attempt);
    ArchiveBoard k;
    const std::string big = tools::StoreBytes(kYesterday, k.Yesterday(2000));
    tools::WriteFileBytes(k.Board.StorePath(), big);
    RunSetup setup = k.KeepSetup();
    setup.TimeoutSeconds = 0.001 + 0.002 * attempt;
    RunVisitlog(setup);
    const RunResult done = RunVisitlog(k.KeepSetup());
    EXPECT_EQ(done.Out.find(">> Line"), std::string::npos) << done.Out;
    EXPECT_EQ(tools::ReadFileBytes(k.ArchiveFile()), big);
    EXPECT_EQ(k.StoreRecords().size(), 1u);
  }
}

}  // namespace
}  // namespace visitlog::test_support
