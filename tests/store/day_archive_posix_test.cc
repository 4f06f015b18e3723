// Keeping the day in whole runs of the real program on faketime's clock:
// the first run of a day keeps the store's day in ARCHIVE\VLyymmdd.DAT, says
// so on standard error and in the run log, and the viewer reads the file as
// a store; a run paused across midnight takes the new day's store for its
// own; VISITLOG_ARCHIVE names another directory or switches keeping off.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos_file.h"
#include "sample_board.h"
#include "store/store_fixture.h"
#include "support/run_binary.h"

namespace visitlog {
namespace {

using storetest::kHeader;
using storetest::kToday;
using storetest::kYesterday;
using storetest::StoreFile;

std::vector<tools::SampleRecord> Callers(int count, const std::string& prefix, int logoff) {
  std::vector<tools::SampleRecord> records(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) {
    records[static_cast<size_t>(k)].UserName = prefix + " " + std::to_string(k);
    records[static_cast<size_t>(k)].LogonTime = logoff - 1;
    records[static_cast<size_t>(k)].LogoffTime = logoff;
    records[static_cast<size_t>(k)].Node = 1 + k % 4;
  }
  return records;
}

// The sample caller, logged off a minute before the runs' 14:34.
tools::SampleCaller Caller() {
  tools::SampleCaller caller;
  caller.Logoff = "14:33";
  return caller;
}

class DayArchiveRunTest : public storetest::StoreTest {
 protected:
  std::string ArchiveDir() const { return board_.Home + "/DATA/ARCHIVE"; }
  test_support::RunSetup DoorRun(const std::string& fakeTime = storetest::kFakeNow) const {
    test_support::RunSetup setup;
    setup.Arguments = {"TODAY", "-q", "-k"};
    setup.Directory = board_.NodeDir(1);
    setup.Environment["WCNODEID"] = "1";
    setup.Environment["TZ"] = "UTC";
    setup.Environment["VISITLOG_ARCHIVE"] = std::nullopt;
    setup.FakeTime = fakeTime;
    return setup;
  }
};

TEST_F(DayArchiveRunTest, TheFirstRunOfADayKeepsYesterdayAndSaysWhere) {
  if (test_support::FaketimeLibrary().empty()) GTEST_SKIP() << "needs faketime";
  const std::vector<tools::SampleRecord> yesterday = Callers(30, "YESTERDAY", 2210);
  const std::string before = tools::StoreBytes(kYesterday, yesterday);
  WriteStore(before);
  tools::WriteDoorSys(board_, 1, Caller());
  const std::string log = tree_.Join("run.log");
  test_support::RunSetup setup = DoorRun();
  setup.Environment["VISITLOG_LOG"] = log;
  const test_support::RunResult run = test_support::RunVisitlog(setup);
  EXPECT_EQ(run.Out.find(">> Line"), std::string::npos) << run.Out;

  const std::string archive = ArchiveDir() + "/VL261221.DAT";
  EXPECT_EQ(tools::ReadFileBytes(archive), before);
  const StoreFile store = ReadStore();
  EXPECT_EQ(store.DayKey(), kToday);
  ASSERT_EQ(store.Count(), 1);
  EXPECT_EQ(store.UserName(0).substr(0, 8), "John Doe");
  const std::string told = "the 30 calls of day 261221 are kept in " + archive +
                           " (30 new there); the store is started afresh for day 261222";
  EXPECT_EQ(run.Err, "visitlog: " + told + "\n");
  EXPECT_NE(tools::ReadFileBytes(log).find("| recorded John Doe; " + told + " | 1 listed"),
            std::string::npos)
      << tools::ReadFileBytes(log);
  // -k deleted DOOR.SYS: the run did its whole job.
  EXPECT_FALSE(std::filesystem::exists(board_.NodeDir(1) + "/DOOR.SYS"));

  // The viewer reads the kept day as it reads a store, each call under its day.
  test_support::RunSetup view;
  view.Program = std::string(VISITLOG_BINARY_DIR) + "/bbsview";
  view.Directory = board_.Home + "/DATA";
  view.Arguments = {"--store", "ARCHIVE/VL261221.DAT", "--csv"};
  const test_support::RunResult listed = test_support::RunVisitlog(view);
  EXPECT_EQ(listed.ExitStatus, 0) << listed.Err;
  EXPECT_NE(listed.Out.find("2026-12-21,1,22:09,22:10,YESTERDAY 0,"), std::string::npos)
      << listed.Out;
  EXPECT_NE(listed.Out.find("2026-12-21,2,22:09,22:10,YESTERDAY 29,"), std::string::npos)
      << listed.Out;

  // A second run the same day keeps nothing more and says nothing of it.
  tools::SampleCaller next = Caller();
  next.Name = "ANN SMITH";
  tools::WriteDoorSys(board_, 1, next);
  const test_support::RunResult second = test_support::RunVisitlog(DoorRun());
  EXPECT_EQ(second.Err, "");
  EXPECT_EQ(ReadStore().Count(), 2);
  EXPECT_EQ(tools::ReadFileBytes(archive), before);
}

TEST_F(DayArchiveRunTest, TheSettingNamesAnotherDirectoryOrSwitchesKeepingOff) {
  if (test_support::FaketimeLibrary().empty()) GTEST_SKIP() << "needs faketime";
  const std::string before = tools::StoreBytes(kYesterday, Callers(3, "YESTERDAY", 2210));
  const std::string elsewhere = tree_.Join("kept days");
  const struct {
    const char* Setting;
    std::string File;  // "" for none
  } cases[] = {
      {"", ArchiveDir() + "/VL261221.DAT"},
      {nullptr, elsewhere + "/VL261221.DAT"},
      {"off", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Setting == nullptr ? "another directory" : c.Setting);
    std::filesystem::remove_all(ArchiveDir());
    std::filesystem::remove_all(elsewhere);
    WriteStore(before);
    tools::WriteDoorSys(board_, 1, Caller());
    test_support::RunSetup setup = DoorRun();
    setup.Environment["VISITLOG_ARCHIVE"] = c.Setting == nullptr ? elsewhere : c.Setting;
    const test_support::RunResult run = test_support::RunVisitlog(setup);
    EXPECT_EQ(run.Out.find(">> Line"), std::string::npos) << run.Out;
    const StoreFile store = ReadStore();
    EXPECT_EQ(store.DayKey(), kToday);
    EXPECT_EQ(store.Count(), 1);
    if (c.File.empty()) {
      // The old way: yesterday's records stay behind the new one, unread,
      // and nothing else is made or told.
      EXPECT_FALSE(std::filesystem::exists(ArchiveDir()));
      EXPECT_FALSE(std::filesystem::exists(elsewhere));
      EXPECT_EQ(store.Bytes.substr(kHeader + 77), before.substr(kHeader + 77));
      EXPECT_EQ(run.Err, "");
    } else {
      EXPECT_EQ(tools::ReadFileBytes(c.File), before);
      EXPECT_NE(run.Err.find(" are kept in " + c.File), std::string::npos) << run.Err;
    }
  }
}

// A node whose clock is a day ahead and one a day behind take turns with a
// node whose clock is right: every call is in exactly one of the store and
// the archives, none twice in any file.
TEST_F(DayArchiveRunTest, NodesADayAheadAndBehindLoseNoCall) {
  if (test_support::FaketimeLibrary().empty()) GTEST_SKIP() << "needs faketime";
  const struct {
    int Node;
    const char* Clock;
  } turns[] = {
      {1, "@2026-12-22 14:34:00"}, {2, "@2026-12-23 14:34:10"}, {1, "@2026-12-22 14:34:20"},
      {3, "@2026-12-21 14:34:30"}, {1, "@2026-12-22 14:34:40"}, {2, "@2026-12-23 14:34:50"},
      {3, "@2026-12-21 14:35:00"}, {1, "@2026-12-22 14:35:10"},
  };
  std::vector<std::string> names;
  int k = 0;
  for (const auto& turn : turns) {
    SCOPED_TRACE(turn.Clock);
    tools::SampleCaller caller;
    caller.Name = "TURN CALLER " + std::to_string(k++);
    caller.Node = turn.Node;
    caller.Logon = "14:20";
    caller.Logoff = "14:33";
    tools::WriteDoorSys(board_, turn.Node, caller);
    test_support::RunSetup setup = DoorRun(turn.Clock);
    setup.Directory = board_.NodeDir(turn.Node);
    setup.Environment["WCNODEID"] = std::to_string(turn.Node);
    const test_support::RunResult run = test_support::RunVisitlog(setup);
    ASSERT_EQ(run.Out.find(">> Line"), std::string::npos) << run.Out;
    if (turn.Node == 3) {
      EXPECT_NE(run.Err.find("this node's date is before the store's: check the clocks"),
                std::string::npos)
          << run.Err;
    }
    names.push_back("Turn Caller " + std::to_string(k - 1));
  }
  // Every file of the data directory that holds calls: the store and each archive.
  std::vector<std::string> files = {board_.StorePath()};
  for (const auto& entry : std::filesystem::directory_iterator(ArchiveDir())) {
    files.push_back(entry.path().string());
  }
  std::map<std::string, int> seen;
  for (const std::string& file : files) {
    int32_t day = 0;
    int32_t count = 0;
    const std::vector<tools::SampleRecord> records =
        tools::ParseStoreRecords(tools::ReadFileBytes(file), &day, &count);
    if (file != board_.StorePath()) {
      char name[16];
      std::snprintf(name, sizeof name, "VL%06d.DAT", static_cast<int>(day));
      EXPECT_EQ(std::filesystem::path(file).filename(), name);
    }
    for (const tools::SampleRecord& r : records) {
      std::string name = r.UserName;
      while (!name.empty() && name.back() == ' ') name.pop_back();
      ++seen[name];
    }
  }
  for (const std::string& name : names) EXPECT_EQ(seen[name], 1) << name;
  EXPECT_EQ(seen.size(), names.size());
  // The last run was the right node's: the store is today's, with today's calls.
  int32_t day = 0;
  int32_t count = 0;
  tools::ParseStoreRecords(ReadStore().Bytes, &day, &count);
  EXPECT_EQ(day, kToday);
  EXPECT_EQ(count, 4);
}

// A run takes its date at 23:40, then waits for another node that holds the
// store until after midnight; that node has started the store for the new
// day meanwhile. The run judges the day once it holds the store: it is the
// new day's, and the run appends to it instead of starting it afresh.
TEST_F(DayArchiveRunTest, ARunPausedAcrossMidnightKeepsTheNewDaysCalls) {
  if (test_support::FaketimeLibrary().empty()) GTEST_SKIP() << "needs faketime";
  const std::vector<tools::SampleRecord> newDay = Callers(3, "AFTER MIDNIGHT", 3);
  const std::string before = tools::StoreBytes(261223, newDay);
  WriteStore(before);
  tools::SampleCaller caller;
  caller.Logon = "23:30";
  caller.Logoff = "23:39";
  tools::WriteDoorSys(board_, 1, caller);
  const std::string clock = tree_.Join("clock");
  tools::WriteFileBytes(clock, "@2026-12-22 23:40:00\n");

  auto holder = std::make_unique<DosFile>();
  ASSERT_EQ(OpenDosFile(board_.StorePath(), ShareMode::ReadWriteDenyWrite, holder.get()).Number, 0);
  test_support::RunSetup setup = DoorRun("@2026-12-22 23:40:00");
  setup.Arguments = {"TODAY", "-q"};
  for (const auto& [name, value] : test_support::FaketimeEnvironment("")) {
    setup.Environment[name] = value;
  }
  setup.FakeTime.clear();
  setup.Environment["FAKETIME"] = std::nullopt;
  setup.Environment["FAKETIME_TIMESTAMP_FILE"] = clock;
  setup.Environment["FAKETIME_NO_CACHE"] = "1";
  test_support::RunResult run;
  std::thread node([&] { run = test_support::RunVisitlog(setup); });
  // The run has taken its date and waits in the store's wait test (it keeps
  // trying for some seconds); the clock passes midnight, and the other node
  // lets go.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  tools::WriteFileBytes(clock, "@2026-12-23 00:05:00\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  holder.reset();
  node.join();
  EXPECT_EQ(run.Out.find(">> Line"), std::string::npos) << run.Out;
  EXPECT_EQ(run.Err, "");
  const StoreFile store = ReadStore();
  EXPECT_EQ(store.DayKey(), 261223);
  ASSERT_EQ(store.Count(), 4);
  EXPECT_EQ(store.Bytes.substr(0 + kHeader, 3 * 77), before.substr(kHeader));
  EXPECT_EQ(store.UserName(3).substr(0, 8), "John Doe");
  EXPECT_FALSE(std::filesystem::exists(ArchiveDir()));
  // The display is the new day's, every call of it listed.
  const std::string display = tools::ReadFileBytes(board_.DisplayDir(0) + "/TODAY.BBS");
  EXPECT_NE(display.find("December 23, 2026"), std::string::npos);
  EXPECT_NE(display.find("AFTER MIDNIGHT 2"), std::string::npos) << display;
}

}  // namespace
}  // namespace visitlog
