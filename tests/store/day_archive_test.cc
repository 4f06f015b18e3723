// Keeping the store's day before it starts afresh, through real files in a
// sample board's data directory: the archive's bytes are read back with the
// test's own store layout (store_image.h).
#include "store/day_archive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/run_outcome.h"
#include "platform/clock.h"
#include "store/caller_store.h"
#include "store/day_outcome.h"
#include "store/store_fixture.h"
#include "support/run_ending.h"
#include "support/sample_caller.h"
#include "support/virtual_clock.h"

namespace visitlog {
namespace {

using storetest::kHeader;
using storetest::kRecord;
using storetest::kToday;
using storetest::kYesterday;
using storetest::StoreFile;

// Builds store and archive images byte by byte, opens the store through OpenStoreForUpdate, and
// compares the files left on disk and the account in StoreStartedAfresh with what is expected. The
// fixture's tests follow one order: write the images, open, perhaps append, close, then read back.
// The later tests need no board: they call the naming, day-order and record-selection rules
// directly with plain values. Day keys are yymmdd numbers, so this one is the day after the
// fixture's today.
constexpr int32_t kTomorrow = 261223;

// Name and log-off time are what the tests vary; the other fields keep their defaults. Two calls
// made with the same arguments therefore give identical bytes, which is what makes them duplicates
// here.
tools::SampleRecord Call(const std::string& name, int logoff = 1431) {
  tools::SampleRecord record;
  record.UserName = name;
  record.LogoffTime = logoff;
  return record;
}

// Record bytes without a store header, so that a test can hang part of a record behind a finished
// image.
std::string Records(const std::vector<tools::SampleRecord>& records) {
  std::string bytes;
  for (const tools::SampleRecord& r : records) bytes += tools::StoreRecordBytes(r);
  return bytes;
}

// Ties a sample board's store to an archive directory beside it. The account in told_ belongs to
// the fixture and is filled through a pointer, so it can still be read when an opening ends the
// run instead of returning.
class DayArchiveTest : public storetest::StoreTest {
 protected:
  // The base class comes first because the store path is taken from the board it sets up. The run
  // outcome is reached through a function and outlives a single test, so it is cleared here.
  void SetUp() override {
    StoreTest::SetUp();
    TheRunOutcome() = {};
    told_ = {};
    archiveDir_ = std::filesystem::path(board_.StorePath()).parent_path().string() + "/ARCHIVE";
  }
  // The midnight test moves the virtual clock; without this, later tests in the same process would
  // start on its date.
  void TearDown() override {
    test_support::SetVirtualNow(test_support::DefaultVirtualNow());
    StoreTest::TearDown();
  }
  // Spells the name out itself rather than calling ArchiveFileName, so a mistake there shows up as
  // a file not found. Day 0 gives VL000000.DAT.
  std::string ArchiveFile(int32_t day) const {
    char name[32];
    std::snprintf(name, sizeof name, "/VL%06d.DAT", static_cast<int>(day));
    return archiveDir_ + name;
  }
  // One run's opening of the store with the archive beside it, as a run does.
  int32_t Open(CallerStore* store, int32_t today = kToday, const char* setting = nullptr) {
    // Both fields have to be set before the opening, which is where the old day is kept and the
    // account written. The result is the number of calls the store already holds for the day: 0
    // after a fresh start, 2 when two were taken back.
    store->Archive = ArchiveFor(setting, config_.DataPath + names_.StoreFile);
    store->Afresh = &told_;
    return OpenStoreForUpdate(today, config_, names_, store);
  }
  // The line the run leaves for the sysop on what it did with the day.
  std::string Told(bool reported = false) const { return AfreshMessage(told_, reported); }
  std::string archiveDir_;
  StoreStartedAfresh told_;
};

// One store and archive before the run and the archive expected after it. Calls counts repeats
// while Added counts records new to the archive: a store of a, b, a with no archive gives 3 and 2.
struct KeepCase {
  const char* Label;
  std::string StoreBefore;
  std::optional<std::string> ArchiveBefore;  // VL261221.DAT before the run
  std::optional<std::string> ArchiveAfter;   // nullopt: no archive file (nor directory)
  int64_t Calls;                             // the store's calls of its day, as told
  int64_t Added;
};

TEST_F(DayArchiveTest, KeepsTheStoresDayAsAUnionOfWholeRecords) {
  const auto a = Call("ANN ARCHER", 1001);
  const auto b = Call("BOB BAKER", 1002);
  const auto c = Call("CY CARTER", 1003);
  const auto d = Call("DI DRAPER", 1004);
  auto almostA = a;  // one byte apart from a: another record
  almostA.Speed = 14401;
  // Thousands of calls (far more bytes than one write takes), every third
  // one followed by an earlier call again, every tenth one kept already:
  // the new ones go in scattered runs.
  std::vector<tools::SampleRecord> many, manyStore, manyHeld, manyAfter;
  // The number in the name makes the 3000 records distinct; the log-off times repeat after 60
  // calls, running from 1000 to 1059.
  for (int k = 0; k < 3000; ++k) many.push_back(Call("CALLER " + std::to_string(k), 1000 + k % 60));
  for (int k = 0; k < 3000; ++k) {
    manyStore.push_back(many[static_cast<size_t>(k)]);
    // k / 2 is at most k, so this call is already in the store and must be skipped. It happens
    // 1000 times, which gives 4000 calls told; 300 are held beforehand, leaving 2700 to add.
    if (k % 3 == 0) manyStore.push_back(many[static_cast<size_t>(k / 2)]);
    if (k % 10 == 0) manyHeld.push_back(many[static_cast<size_t>(k)]);
  }
  // The expected order: what the archive held stays in front, and the new calls follow in store
  // order.
  manyAfter = manyHeld;
  for (int k = 0; k < 3000; ++k) {
    if (k % 10 != 0) manyAfter.push_back(many[static_cast<size_t>(k)]);
  }
  // A header count that is too low is believed, and one that is too high is cut to the whole
  // records present. So a store counting 2 of its 3 records keeps a and b, and one counting 7 over
  // two records keeps 2. A store of version 3.29 is still told as 2 calls, but no archive is made
  // from it.
  const KeepCase cases[] = {
      {"thousands of calls, some twice, some kept already",
       tools::StoreBytes(kYesterday, manyStore), tools::StoreBytes(kYesterday, manyHeld),
       tools::StoreBytes(kYesterday, manyAfter), 4000, 2700},
      {"yesterday's three calls, no archive yet", tools::StoreBytes(kYesterday, {a, b, c}),
       std::nullopt, tools::StoreBytes(kYesterday, {a, b, c}), 3, 3},
      {"an archive holding some of them already", tools::StoreBytes(kYesterday, {a, b, c, almostA}),
       tools::StoreBytes(kYesterday, {d, b}), tools::StoreBytes(kYesterday, {d, b, a, c, almostA}),
       4, 3},
      {"every call kept already", tools::StoreBytes(kYesterday, {a, b}),
       tools::StoreBytes(kYesterday, {b, a}), tools::StoreBytes(kYesterday, {b, a}), 2, 0},
      {"a call twice in the store goes in once", tools::StoreBytes(kYesterday, {a, b, a}),
       std::nullopt, tools::StoreBytes(kYesterday, {a, b}), 3, 2},
      // A write that ended before its count: the records past the count are
      // no part of the archive and are written over.
      {"an archive with records past its count", tools::StoreBytes(kYesterday, {a, b}),
       tools::StoreBytes(kYesterday, {c, d}, "3.30", 1), tools::StoreBytes(kYesterday, {c, a, b}),
       2, 2},
      {"an archive cut inside a record", tools::StoreBytes(kYesterday, {a}),
       tools::StoreBytes(kYesterday, {c}) + Records({d}).substr(0, 40),
       tools::StoreBytes(kYesterday, {c, a}), 1, 1},
      // Damaged headers count the whole records there.
      {"an archive counting more than it holds", tools::StoreBytes(kYesterday, {a}),
       tools::StoreBytes(kYesterday, {c, d}, "3.30", 9), tools::StoreBytes(kYesterday, {c, d, a}),
       1, 1},
      {"an archive with another day's header", tools::StoreBytes(kYesterday, {a}),
       tools::StoreBytes(kToday, {c}), tools::StoreBytes(kYesterday, {c, a}), 1, 1},
      {"a store counting more than it holds", tools::StoreBytes(kYesterday, {a, b}, "3.30", 7),
       std::nullopt, tools::StoreBytes(kYesterday, {a, b}), 2, 2},
      {"a store counting fewer than it holds", tools::StoreBytes(kYesterday, {a, b, c}, "3.30", 2),
       std::nullopt, tools::StoreBytes(kYesterday, {a, b}), 2, 2},
      {"a store without a call", tools::StoreBytes(kYesterday, {}), std::nullopt, std::nullopt, 0,
       0},
      {"a store of another version", tools::StoreBytes(kYesterday, {a, b}, "3.29"), std::nullopt,
       std::nullopt, 2, 0},
      {"a store of day 0", tools::StoreBytes(0, {a}), std::nullopt, tools::StoreBytes(0, {a}), 1,
       1},
  };
  for (const KeepCase& k : cases) {
    SCOPED_TRACE(k.Label);
    TheRunOutcome() = {};
    // Rows share the directory, so an archive left by the row before would count as already held.
    std::filesystem::remove_all(archiveDir_);
    WriteStore(k.StoreBefore);
    // The day comes from the image because one row uses day 0, and the archive is named after the
    // store's day, not the run's.
    const int32_t day = tools::ParseStoreHeader(k.StoreBefore).DayKey;
    if (k.ArchiveBefore) {
      // The directory is made here just for rows that begin with an archive; in the others the
      // opening has to create it itself.
      std::filesystem::create_directory(archiveDir_);
      tools::WriteFileBytes(ArchiveFile(day), *k.ArchiveBefore);
    }
    CallerStore store;
    EXPECT_EQ(Open(&store), 0);
    // Appending returns the new count. A result of 1 shows that the sample caller went into a
    // fresh store, not behind the old day's calls.
    EXPECT_EQ(AppendCaller(test_support::SampleCallerRecord(), &store), 1);
    CloseStore(&store);
    const StoreFile after = ReadStore();
    EXPECT_EQ(after.DayKey(), kToday);
    EXPECT_EQ(after.Count(), 1);
    const StoreStartedAfresh& told = told_;
    EXPECT_TRUE(told.Done);
    EXPECT_EQ(told.Calls, k.Calls);
    // With nothing to keep, not even an empty directory may appear. Added and KeptIn are not
    // looked at for these rows.
    if (!k.ArchiveAfter) {
      EXPECT_FALSE(std::filesystem::exists(archiveDir_));
      continue;
    }
    // Compares the header with its count and the records it covers. Bytes beyond the expected
    // length are left out of the comparison, since the count makes them no part of the archive.
    EXPECT_EQ(tools::ReadFileBytes(ArchiveFile(day)).substr(0, k.ArchiveAfter->size()),
              *k.ArchiveAfter);
    EXPECT_EQ(told.Added, k.Added);
    EXPECT_EQ(told.FromDay, day);
    // KeptIn has to be an absolute path already. Normalizing both sides keeps a different spelling
    // of the same path, such as one with a dot segment, from failing the test.
    EXPECT_EQ(std::filesystem::path(told.KeptIn).lexically_normal(),
              std::filesystem::absolute(ArchiveFile(day)).lexically_normal());
  }
}

TEST_F(DayArchiveTest, OffStartsAfreshAsItAlwaysDid) {
  const std::string before = tools::StoreBytes(kYesterday, {Call("ANN ARCHER"), Call("BOB")});
  for (const char* setting : {"off", "OFF", "Off"}) {
    SCOPED_TRACE(setting);
    // Written again for each spelling: the opening before it moved the store to today, and a store
    // of today would not be started afresh.
    WriteStore(before);
    CallerStore store;
    EXPECT_EQ(Open(&store, kToday, setting), 0);
    CloseStore(&store);
    // Only the header changes; nothing is made beside the store.
    EXPECT_EQ(ReadStore().Bytes,
              tools::StoreHeaderBytes({"3.30", kToday, 0}) + before.substr(kHeader));
    EXPECT_FALSE(std::filesystem::exists(archiveDir_));
  }
}

// Two moves must happen in one opening: the store's calls go to tomorrow's archive, then today's
// archive comes back into the store. In the other order, tomorrow's call and today's would be
// mixed.
TEST_F(DayArchiveTest, TodaysStoreTakesBackTodaysArchive) {
  // A node a day ahead kept today's calls when it started the store for its
  // tomorrow; a node with the right date finds that store.
  const auto mine = Call("TODAYS CALLER", 1100);
  const auto ahead = Call("NODE AHEAD", 1101);
  std::filesystem::create_directory(archiveDir_);
  tools::WriteFileBytes(ArchiveFile(kToday), tools::StoreBytes(kToday, {mine, ahead}));
  // The same record stands under both days on purpose. A record carries no date, so the two are
  // told apart by the file they are in, and neither may be dropped as a repeat of the other.
  WriteStore(tools::StoreBytes(kTomorrow, {ahead}));
  CallerStore store;
  // The two calls taken back count as present, so the sample caller becomes the third and lands
  // behind them.
  EXPECT_EQ(Open(&store), 2);
  EXPECT_EQ(AppendCaller(test_support::SampleCallerRecord(), &store), 3);
  CloseStore(&store);
  const StoreFile after = ReadStore();
  EXPECT_EQ(after.DayKey(), kToday);
  ASSERT_EQ(after.Count(), 3);
  EXPECT_EQ(after.Record(0), tools::StoreRecordBytes(mine));
  EXPECT_EQ(after.Record(1), tools::StoreRecordBytes(ahead));
  // Tomorrow's call is kept under tomorrow; today's archive is gone, its
  // calls being in the store: each call is in one file.
  EXPECT_EQ(tools::ReadFileBytes(ArchiveFile(kTomorrow)), tools::StoreBytes(kTomorrow, {ahead}));
  EXPECT_FALSE(std::filesystem::exists(ArchiveFile(kToday)));
  EXPECT_TRUE(told_.NodeDateEarlier);
  EXPECT_EQ(told_.TakenBack, 2);
  const std::string line = Told();
  // rfind with position 0 tests for a beginning. The two finds after it look for the clock warning
  // and the calls taken back in the same line.
  EXPECT_EQ(line.rfind("the 1 call of day 261223 are kept in ", 0), 0u) << line;
  EXPECT_NE(line.find("this node's date is before the store's: check the clocks"),
            std::string::npos);
  EXPECT_NE(line.find("the 2 calls of day 261222 kept in "), std::string::npos);
}

TEST_F(DayArchiveTest, ADayNotKeptLeavesTheStoreAsItWas) {
  // A file where the archive directory belongs: it cannot be made.
  const std::string before = tools::StoreBytes(kYesterday, {Call("ANN ARCHER")});
  WriteStore(before);
  tools::WriteFileBytes(archiveDir_, "not a directory");
  CallerStore store;
  // The opening ends the run instead of returning, so it is called inside a helper that catches
  // the ending and lets the checks below go on.
  const test_support::Ending ending = test_support::RunUntilItEnds([&] { Open(&store); });
  EXPECT_TRUE(ending.Ended);
  EXPECT_NE(Out.find(">> Line 10041 , error 75 on accessing VL261221.DAT <<"), std::string::npos)
      << Out;
  // The whole file is compared, header included: keeping comes before the header is rewritten, so
  // a failure to keep must leave the count and day in place for another run.
  EXPECT_EQ(ReadStore().Bytes, before);
  EXPECT_EQ(Told(true),
            "the store still holds the 1 call of day 261221: it is started afresh only once they "
            "are kept in VL261221.DAT; DOOR.SYS stays for a run again");
}

// Uses the overload that is given no day and takes it from the clock. At 00:05 on the 23rd the
// store's key 261223 is the current day, so the opening returns its 1 call and neither starts
// afresh nor makes an archive.
TEST_F(DayArchiveTest, TheDayIsJudgedWhenTheStoreIsHeld) {
  // The run's clock has passed midnight by the time it holds the store that
  // another node started for the new day: the store is the run's day.
  WriteStore(tools::StoreBytes(kTomorrow, {Call("AFTER MIDNIGHT", 2)}));
  test_support::SetVirtualNow({2026, 12, 23, 0, 5, 0, 0});
  CallerStore store;
  store.Archive = ArchiveFor(nullptr, config_.DataPath + names_.StoreFile);
  EXPECT_EQ(OpenStoreForUpdate(config_, names_, &store), 1);
  CloseStore(&store);
  EXPECT_EQ(store.Day.DayKey, kTomorrow);
  EXPECT_EQ(ReadStore().Count(), 1);
  EXPECT_FALSE(std::filesystem::exists(archiveDir_));
}

// An unset or empty setting puts ARCHIVE beside the store, and a named directory makes the store
// path irrelevant. Trailing separators are dropped before ArchivePath adds its backslash. After a
// bare drive, as in C:VISITLOG.DAT, no separator may be put in: C:ARCHIVE is relative to that
// drive's current directory, while C:\ARCHIVE would be at its root.
TEST(DayArchiveRulesTest, ArchiveForTheSetting) {
  const struct {
    const char* Setting;
    const char* StorePath;
    bool Off;
    const char* Directory;
    const char* File;  // the archive of 261230
  } cases[] = {
      {nullptr, ".\\..\\..\\DATA\\VISITLOG.DAT", false, ".\\..\\..\\DATA\\ARCHIVE",
       ".\\..\\..\\DATA\\ARCHIVE\\VL261230.DAT"},
      {"", "C:\\WC\\DATA\\VISITLOG.DAT", false, "C:\\WC\\DATA\\ARCHIVE",
       "C:\\WC\\DATA\\ARCHIVE\\VL261230.DAT"},
      {nullptr, "C:VISITLOG.DAT", false, "C:ARCHIVE", "C:ARCHIVE\\VL261230.DAT"},
      {nullptr, "VISITLOG.DAT", false, "ARCHIVE", "ARCHIVE\\VL261230.DAT"},
      {"/srv/bbs/days", "C:\\WC\\DATA\\VISITLOG.DAT", false, "/srv/bbs/days",
       "/srv/bbs/days\\VL261230.DAT"},
      {"/srv/bbs/days//", "x", false, "/srv/bbs/days", "/srv/bbs/days\\VL261230.DAT"},
      {"D:\\DAYS\\", "x", false, "D:\\DAYS", "D:\\DAYS\\VL261230.DAT"},
      {"off", "x", true, "", ""},
      {"OFF", "x", true, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Setting ? c.Setting : "(unset)") + " " + c.StorePath);
    const DayArchive archive = ArchiveFor(c.Setting, c.StorePath);
    EXPECT_EQ(archive.Off, c.Off);
    // Once keeping is off there is no directory to speak of, so the empty strings in those rows
    // are placeholders and are not compared.
    if (c.Off) continue;
    EXPECT_EQ(archive.Directory, c.Directory);
    EXPECT_EQ(ArchivePath(archive, 261230), c.File);
  }
}

// A day can be kept if it fits the six digits of the file name, 0 to 999999. Years have two
// digits, so the order has to wrap at the century: 101 is 1 January of year 00 and comes after
// 991231, although the number is smaller.
TEST(DayArchiveRulesTest, FileNamesAndTheOrderOfDays) {
  EXPECT_EQ(ArchiveFileName(261230), "VL261230.DAT");
  EXPECT_EQ(ArchiveFileName(105), "VL000105.DAT");
  EXPECT_EQ(ArchiveFileName(0), "VL000000.DAT");
  EXPECT_TRUE(IsKeptDay(0));
  EXPECT_TRUE(IsKeptDay(999999));
  EXPECT_FALSE(IsKeptDay(-1));
  EXPECT_FALSE(IsKeptDay(1000000));
  const struct {
    int32_t Later, Earlier;
    bool Is;
  } days[] = {
      {261231, 261230, true}, {261230, 261231, false}, {261230, 261230, false},
      {270101, 261231, true}, {101, 991231, true},     {991231, 101, false},
      {260101, 251231, true}, {251231, 260101, false}, {261201, 261130, true},
  };
  for (const auto& d : days) {
    EXPECT_EQ(IsLaterDay(d.Later, d.Earlier), d.Is) << d.Later << " after " << d.Earlier;
  }
}

TEST(DayArchiveRulesTest, RecordsToAddKeepTheirOrderAndComeOnce) {
  const std::string a = tools::StoreRecordBytes(Call("A"));
  const std::string b = tools::StoreRecordBytes(Call("B"));
  const std::string c = tools::StoreRecordBytes(Call("C"));
  // The span borrows the string's bytes without copying them, so the string must outlive it; the
  // named locals here do.
  auto span = [](const std::string& s) {
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  };
  const std::string held = b;
  const std::string records = c + a + b + c;
  std::string added;
  // Runs index into the store's records, not the held ones, and count in records of 77 bytes. With
  // b held, c a b c yields c and a: b is in the archive, and the second c repeats the first.
  for (const RecordRun& run : RecordsToAdd(span(held), span(records))) {
    added += records.substr(run.First * 77, run.Count * 77);
  }
  EXPECT_EQ(added, c + a);
}

// Neighbouring new records are joined into one run, and a held or repeated record breaks it. In
// the last row d is held, so a b d c a d b gives two records from 0 and one from 3; the final a, d
// and b add nothing.
TEST(DayArchiveRulesTest, RecordsToAddComeAsRunsOfNeighbours) {
  const std::string a = tools::StoreRecordBytes(Call("A"));
  const std::string b = tools::StoreRecordBytes(Call("B"));
  const std::string c = tools::StoreRecordBytes(Call("C"));
  const std::string d = tools::StoreRecordBytes(Call("D"));
  // Records differing in their last byte only are different records.
  std::string lastByte = a;
  // Flipping one bit guarantees a different byte whatever it was, so the comparison has to reach
  // the end of the record.
  lastByte.back() = static_cast<char>(lastByte.back() ^ 1);
  auto span = [](const std::string& s) {
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  };
  const struct {
    std::string Held;
    std::string Records;
    std::vector<RecordRun> Runs;
  } cases[] = {
      {"", "", {}},
      {"", a + b + c, {{0, 3}}},
      {a + b + c, a + b + c, {}},
      {b + b, a + b + c + d, {{0, 1}, {2, 2}}},
      {"", a + a + a + b, {{0, 1}, {3, 1}}},
      {a, lastByte + a + lastByte, {{0, 1}}},
      {d, a + b + d + c + a + d + b, {{0, 2}, {3, 1}}},
  };
  for (const auto& t : cases) {
    EXPECT_EQ(RecordsToAdd(span(t.Held), span(t.Records)), t.Runs)
        << t.Held.size() / 77 << " held, " << t.Records.size() / 77 << " records";
  }
}

TEST(DayArchiveRulesTest, RecordsToAddOfManyRecordsEachComeOnce) {
  // Many distinct records, each twice in the store, half of them held.
  constexpr size_t kDistinct = 5000;
  std::string held, records;
  for (size_t k = 0; k < kDistinct; ++k) {
    std::string record = tools::StoreRecordBytes(Call("CALLER " + std::to_string(k)));
    if (k % 2 == 0) held += record;
    records += record;
  }
  // Doubling makes the second half nothing but repeats, so no index from 5000 on may be returned.
  records += records;
  auto span = [](const std::string& s) {
    return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  };
  const std::vector<RecordRun> runs = RecordsToAdd(span(held), span(records));
  std::vector<size_t> added;
  // Runs are unfolded into single indexes so that the check does not depend on how they are
  // grouped. Even records are held, which leaves 1, 3, 5 up to 4999: 2500 records, none next to
  // another.
  for (const RecordRun& run : runs) {
    for (size_t k = run.First; k < run.First + run.Count; ++k) added.push_back(k);
  }
  std::vector<size_t> expected;
  for (size_t k = 1; k < kDistinct; k += 2) expected.push_back(k);
  EXPECT_EQ(added, expected);
}

}  // namespace
}  // namespace visitlog
