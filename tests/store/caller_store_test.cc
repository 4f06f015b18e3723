// The caller store through real files in a sample board's data directory.
#include "store/caller_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "base/error_handling.h"
#include "base/text_rules.h"
#include "platform/dos_file.h"
#include "store/store_fixture.h"
#include "support/run_ending.h"
#include "support/sample_caller.h"

namespace visitlog {
namespace {

using storetest::kHeader;
using storetest::kRecord;
using storetest::kToday;
using storetest::kYesterday;
using storetest::StoreFile;

// A store image: a header with these fields and `records` records whose
// bytes are all `fill`, so any byte that changes shows.
std::string Image(const std::string& version, int32_t dayKey, int32_t count, size_t records,
                  char fill = '\x5a') {
  return tools::StoreHeaderBytes({version, dayKey, count}) + std::string(kRecord * records, fill);
}

CallerRecord Caller(const std::string& name, int16_t node = 1) {
  CallerRecord record = test_support::SampleCallerRecord();
  record.Node = node;
  record.UserName = name;
  return record;
}

class CallerStoreTest : public storetest::StoreTest {};

struct OpenCase {
  const char* Label;
  bool Exists;
  std::string Before;   // the file before the run
  int32_t RunCount;     // the run's count after OpenStoreForUpdate
  bool Fresh;           // the header was written at the opening
  size_t LengthBefore;  // the file's length before the append (never shortened)
  int AppendAt;         // the record number the append writes
};

TEST_F(CallerStoreTest, OpensTodaysStoreOrStartsAfresh) {
  const OpenCase cases[] = {
      {"no store yet", false, "", 0, true, kHeader, 0},
      {"0-byte file", true, "", 0, true, kHeader, 0},
      {"shorter than a header", true, "3.30\xce", 0, true, kHeader, 0},
      {"yesterday's store of 30 records", true, Image("3.30", kYesterday, 30, 30), 0, true,
       kHeader + 30 * kRecord, 0},
      {"another version", true, Image("3.29", kToday, 5, 5), 0, true, kHeader + 5 * kRecord, 0},
      {"today's store of 3 records", true, Image("3.30", kToday, 3, 3), 3, false,
       kHeader + 3 * kRecord, 3},
      // Records behind the count are of no meaning and are overwritten.
      {"today's store with 2 counted of 4", true, Image("3.30", kToday, 2, 4), 2, false,
       kHeader + 4 * kRecord, 2},
      // A damaged header: the count is corrected to the records the file holds.
      {"today's header counting 3 of 2 records", true, Image("3.30", kToday, 3, 2), 2, true,
       kHeader + 2 * kRecord, 2},
      {"today's header counting records of a cut file", true,
       Image("3.30", kToday, 2, 1) + std::string(40, '\x5a'), 1, true, kHeader + kRecord + 40, 1},
      // A negative count keeps the records that are there too: the new
      // caller goes behind them instead of over the first.
      {"today's header with a negative count", true, Image("3.30", kToday, -5, 2), 2, true,
       kHeader + 2 * kRecord, 2},
      {"today's header counting -1 of nothing", true, Image("3.30", kToday, -1, 0), 0, true,
       kHeader, 0},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.Label);
    std::remove(board_.StorePath().c_str());
    if (c.Exists) WriteStore(c.Before);

    CallerStore store;
    EXPECT_EQ(OpenStoreForUpdate(kToday, config_, names_, &store), c.RunCount);
    EXPECT_EQ(store.RunCount, c.RunCount);
    EXPECT_TRUE(store.UpdateHandle.IsOpen());
    StoreFile opened = ReadStore();
    ASSERT_EQ(opened.Bytes.size(), std::max(c.LengthBefore, c.Before.size()));
    EXPECT_EQ(opened.Version(), "3.30");
    EXPECT_EQ(opened.DayKey(), kToday);
    EXPECT_EQ(opened.Count(), c.RunCount);
    if (!c.Fresh) {
      EXPECT_EQ(opened.Bytes, c.Before) << "today's store is not written";
    }
    // Past the header, nothing is touched by the opening.
    if (c.Before.size() > kHeader) {
      EXPECT_EQ(opened.Bytes.substr(kHeader), c.Before.substr(kHeader));
    }

    EXPECT_EQ(AppendCaller(Caller("John Doe"), &store), c.RunCount + 1);
    CloseStore(&store);
    EXPECT_FALSE(store.UpdateHandle.IsOpen());
    StoreFile after = ReadStore();
    const size_t appendOffset = kHeader + kRecord * static_cast<size_t>(c.AppendAt);
    EXPECT_EQ(after.Bytes.size(), std::max(opened.Bytes.size(), appendOffset + kRecord));
    EXPECT_EQ(after.Count(), c.RunCount + 1);
    EXPECT_EQ(after.DayKey(), kToday);
    EXPECT_EQ(after.UserName(c.AppendAt), "John Doe                 ");
    // Every other byte past the header is as it was.
    std::string expected = opened.Bytes;
    expected.resize(after.Bytes.size(), '\0');
    expected.replace(appendOffset, kRecord, after.Bytes.substr(appendOffset, kRecord));
    EXPECT_EQ(after.Bytes.substr(kHeader), expected.substr(kHeader));
  }
}

TEST_F(CallerStoreTest, NoStoreAndNoCallerLeavesTwelveBytes) {
  CallerStore store;
  EXPECT_EQ(OpenStoreForUpdate(kToday, config_, names_, &store), 0);
  CloseStore(&store);
  EXPECT_EQ(ReadStore().Bytes, Image("3.30", kToday, 0, 0));
}

TEST_F(CallerStoreTest, AppendWritesAtOffset243ForAStoreOfThree) {
  WriteStore(Image("3.30", kToday, 3, 3));
  CallerStore store;
  ASSERT_EQ(OpenStoreForUpdate(kToday, config_, names_, &store), 3);
  CallerRecord record = Caller("Jean-Paul Smith", 7);
  record.CarrierFlag = 255;
  record.EcFlag = 'N';
  record.Speed = -1;
  EXPECT_EQ(AppendCaller(record, &store), 4);
  CloseStore(&store);
  StoreFile after = ReadStore();
  ASSERT_EQ(after.Bytes.size(), 243u + 77u);
  EXPECT_EQ(after.Count(), 4);
  const std::string r = after.Bytes.substr(243);
  EXPECT_EQ(storetest::Little(r, 0, 2), 7);
  EXPECT_EQ(storetest::Little(r, 2, 2), 1402);
  EXPECT_EQ(storetest::Little(r, 4, 2), 1431);
  EXPECT_EQ(r.substr(6, 25), "Jean-Paul Smith          ");
  EXPECT_EQ(r.substr(31, 30), "Springfield, IL               ");
  EXPECT_EQ(r.substr(61, 10), "REGULAR   ");
  EXPECT_EQ(storetest::Little(r, 71, 2), -1);
  EXPECT_EQ(r[73], 'N');
  EXPECT_EQ(static_cast<uint8_t>(r[74]), 255);
  EXPECT_EQ(storetest::Little(r, 75, 2), 12);
}

// The listing's count is read again once the display file is held: the
// display written last lists what other nodes appended after this run's
// update. A header that is not the run's day, counts fewer records, or counts
// records the file does not hold keeps the run's own count.
TEST_F(CallerStoreTest, TheListingTakesTheCountOfLaterAppends) {
  const struct {
    const char* Label;
    std::string Now;
    int32_t Listed;
  } cases[] = {
      {"another node appended one", Image("3.30", kToday, 4, 4), 4},
      {"other nodes appended five", Image("3.30", kToday, 8, 8), 8},
      {"unchanged", Image("3.30", kToday, 3, 3), 3},
      {"counting fewer", Image("3.30", kToday, 2, 3), 3},
      {"counting records not there", Image("3.30", kToday, 9, 5), 3},
      {"started afresh for another day", Image("3.30", kToday + 1, 5, 5), 3},
      {"another version", Image("3.29", kToday, 5, 5), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    WriteStore(Image("3.30", kToday, 3, 3));
    CallerStore store;
    ASSERT_EQ(OpenStoreForUpdate(kToday, config_, names_, &store), 3);
    CloseStore(&store);
    WriteStore(c.Now);
    OpenStoreForDisplay(&store);
    EXPECT_EQ(store.RunCount, c.Listed);
    for (int k = 0; k < c.Listed; ++k) ReadNextCaller(&store);
    CloseStoreForDisplay(&store);
    EXPECT_FALSE(store.ReadHandle.IsOpen());
  }
}

// A store of the next day is the current day's only in the day's last ten
// minutes: a node a little ahead at midnight has started it, and a node
// behind appends to it instead of starting it afresh. At any other time it
// comes from a wrong clock and is started afresh, as any other day is.
TEST_F(CallerStoreTest, TheNextDaysStoreIsTheCurrentDaysOnlyInTheDaysLastTenMinutes) {
  const CalendarDate today = BuildCalendarDate(2026, 12, 31);
  const struct {
    int Hour, Minute, Second;  // the host's time of day
    int32_t StoredDay;
    int32_t RunCount;
    int32_t DayAfter;  // the header's day after the opening
  } cases[] = {
      {14, 0, 0, 261231, 3, 261231},   {14, 0, 0, 270101, 0, 261231},
      {0, 0, 0, 270101, 0, 261231},    {23, 49, 59, 270101, 0, 261231},
      {23, 50, 0, 270101, 3, 270101},  {23, 55, 30, 270101, 3, 270101},
      {23, 59, 59, 270101, 3, 270101}, {23, 59, 59, 261231, 3, 261231},
      {23, 59, 59, 261230, 0, 261231}, {23, 59, 59, 270102, 0, 261231},
      {23, 59, 59, 271231, 0, 261231}, {23, 59, 59, 251231, 0, 261231},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Hour) + ":" + std::to_string(c.Minute) + ":" +
                 std::to_string(c.Second) + " store of " + std::to_string(c.StoredDay));
    LocalDateTime now;
    now.Year = 2026;
    now.Month = 12;
    now.Day = 31;
    now.Hour = c.Hour;
    now.Minute = c.Minute;
    now.Second = c.Second;
    WriteStore(Image("3.30", c.StoredDay, 3, 3));
    CallerStore store;
    EXPECT_EQ(OpenStoreForUpdate(CurrentDaysAt(today, now), config_, names_, &store), c.RunCount);
    EXPECT_EQ(AppendCaller(Caller("John Doe"), &store), c.RunCount + 1);
    CloseStore(&store);
    StoreFile after = ReadStore();
    EXPECT_EQ(after.DayKey(), c.DayAfter);
    EXPECT_EQ(after.Count(), c.RunCount + 1);
  }
}

// The same call is the same node, log-on, log-off, name, number of calls,
// speed, town and error-correction mark, everything DOOR.SYS gives; the user
// tag and the carrier mark may differ (a carrier mark the activity log gave
// the second run, say). The store is written from the test's own layout.
TEST_F(CallerStoreTest, HoldsSameCallFindsTheCallByItsDropFileFields) {
  const tools::SampleRecord sample;  // John Doe, node 1, 14:02 to 14:31, 12 calls
  const struct {
    const char* Label;
    void (*Change)(tools::SampleRecord*);
    bool Same;
  } cases[] = {
      {"the same record", [](tools::SampleRecord*) {}, true},
      {"another node", [](tools::SampleRecord* r) { r->Node = 2; }, false},
      {"another log-on", [](tools::SampleRecord* r) { r->LogonTime = 1403; }, false},
      {"another log-off", [](tools::SampleRecord* r) { r->LogoffTime = 1432; }, false},
      {"another name", [](tools::SampleRecord* r) { r->UserName = "John Dow"; }, false},
      {"one call more", [](tools::SampleRecord* r) { r->CallCount = 13; }, false},
      {"name in other case", [](tools::SampleRecord* r) { r->UserName = "JOHN DOE"; }, false},
      {"another speed", [](tools::SampleRecord* r) { r->Speed = 2400; }, false},
      {"another town", [](tools::SampleRecord* r) { r->From = "Shelbyville"; }, false},
      {"another error-correction mark", [](tools::SampleRecord* r) { r->EcFlag = 'N'; }, false},
      {"other tag and carrier mark",
       [](tools::SampleRecord* r) {
         r->UserTag = "GUEST";
         r->Dropped = true;
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    tools::SampleRecord stored = sample;
    c.Change(&stored);
    tools::SampleRecord other;
    other.UserName = "Someone Else";
    WriteStore(tools::StoreBytes(kToday, {other, stored, other}));
    CallerStore store;
    ASSERT_EQ(OpenStoreForUpdate(kToday, config_, names_, &store), 3);
    EXPECT_EQ(HoldsSameCall(test_support::SampleCallerRecord(sample), &store), c.Same);
    CloseStore(&store);
  }
}

// Only counted records are looked at, and of them the last kLookBackRecords:
// the oldest record of that window is found, the one before it is not.
TEST_F(CallerStoreTest, HoldsSameCallLooksAtTheLastCountedRecordsOnly) {
  const tools::SampleRecord sample;
  tools::SampleRecord other;
  other.UserName = "Someone Else";
  const int kWindow = 4096;  // about 315 KB of records
  const struct {
    const char* Label;
    int Records;  // in the file
    int Count;    // in the header
    int At;       // the record that is the same call
    bool Found;
  } cases[] = {
      {"the last record", kWindow + 100, kWindow + 100, kWindow + 99, true},
      {"the oldest of the window", kWindow + 100, kWindow + 100, 100, true},
      {"just before the window", kWindow + 100, kWindow + 100, 99, false},
      {"behind the count", 10, 5, 7, false},
      {"an empty day", 3, 0, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    std::vector<tools::SampleRecord> records(static_cast<size_t>(c.Records), other);
    records[static_cast<size_t>(c.At)] = sample;
    WriteStore(tools::StoreBytes(kToday, records, "3.30", c.Count));
    CallerStore store;
    ASSERT_EQ(OpenStoreForUpdate(kToday, config_, names_, &store), c.Count);
    EXPECT_EQ(HoldsSameCall(test_support::SampleCallerRecord(sample), &store), c.Found);
    CloseStore(&store);
  }
}

TEST_F(CallerStoreTest, UpdateHandleDeniesOtherWritersAndDisplayDeniesNothing) {
  CallerStore store;
  OpenStoreForUpdate(kToday, config_, names_, &store);
  const std::string path = config_.DataPath + names_.StoreFile;
  DosFile other;
  EXPECT_EQ(OpenDosFile(path, ShareMode::ReadDenyWrite, &other).Number, 70)
      << "the wait test waits";
  EXPECT_EQ(OpenDosFile(path, ShareMode::ReadWriteDenyWrite, &other).Number, 70);
  EXPECT_EQ(OpenDosFile(path, ShareMode::ReadDenyNone, &other).Number, 0)
      << "a display never waits";
  CloseDosFile(&other);
  CloseStore(&store);
  CloseStore(&store);  // closing twice does nothing
  OpenStoreForDisplay(&store);
  CallerStore next;
  EXPECT_EQ(OpenStoreForUpdate(kToday, config_, names_, &next), 0) << "a display blocks no update";
  CloseStore(&next);
  CloseStoreForDisplay(&store);
}

TEST_F(CallerStoreTest, DisplayReadsEveryRecordInOrderAcrossReadAheadChunks) {
  // More records than one read ahead holds, with a partial chunk at the end.
  const int count = static_cast<int>(2 * kReadAheadRecords + 17);
  std::vector<tools::SampleRecord> records(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) {
    records[static_cast<size_t>(k)].UserName = "Caller " + std::to_string(k);
    records[static_cast<size_t>(k)].Node = k % 300;
    records[static_cast<size_t>(k)].CallCount = k;
  }
  WriteStore(tools::StoreBytes(kToday, records));
  CallerStore store;
  ASSERT_EQ(OpenStoreForUpdate(kToday, config_, names_, &store), count);
  CloseStore(&store);
  OpenStoreForDisplay(&store);
  for (int k = 0; k < count; ++k) {
    CallerRecord r = ReadNextCaller(&store);
    ASSERT_EQ(r.UserName, PadOrCut("Caller " + std::to_string(k), 25)) << k;
    ASSERT_EQ(r.Node, k % 300) << k;
    ASSERT_EQ(r.CallCount, k) << k;
  }
  CloseStoreForDisplay(&store);
}

// The listing's reads: pieces of at least one record and at most the number
// asked for, in order across the read-ahead chunks, mixed with single reads.
TEST_F(CallerStoreTest, ReadNextCallersHandsOutEveryRecordOnceInPieces) {
  const int count = static_cast<int>(2 * kReadAheadRecords + 17);
  std::vector<tools::SampleRecord> records(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) {
    records[static_cast<size_t>(k)].UserName = "Caller " + std::to_string(k);
    records[static_cast<size_t>(k)].CallCount = k;
  }
  const std::string image = tools::StoreBytes(kToday, records);
  WriteStore(image);
  CallerStore store;
  ASSERT_EQ(OpenStoreForUpdate(kToday, config_, names_, &store), count);
  CloseStore(&store);
  OpenStoreForDisplay(&store);
  int k = 0;
  for (int turn = 0; k < count; ++turn) {
    if (turn % 3 == 2) {
      ASSERT_EQ(ReadNextCaller(&store).CallCount, k);
      ++k;
      continue;
    }
    const int64_t most = turn % 3 == 0 ? 1000 : 1;
    const std::span<const uint8_t> piece =
        ReadNextCallers(&store, std::min<int64_t>(most, count - k));
    ASSERT_GE(piece.size(), storetest::kRecord);
    ASSERT_LE(piece.size(), static_cast<size_t>(most) * storetest::kRecord);
    ASSERT_EQ(piece.size() % storetest::kRecord, 0u);
    const std::string bytes(reinterpret_cast<const char*>(piece.data()), piece.size());
    ASSERT_EQ(bytes, image.substr(storetest::kHeader + storetest::kRecord * static_cast<size_t>(k),
                                  piece.size()))
        << k;
    k += static_cast<int>(piece.size() / storetest::kRecord);
  }
  EXPECT_EQ(k, count);
  CloseStoreForDisplay(&store);
}

// The paths that end the run, caught where they end.
using test_support::Ending;
using test_support::EndingText;
using test_support::RunUntilItEnds;

// 2,500 attempts in all, the last failure reported.
TEST_F(CallerStoreTest, StoreHeldForUpdateByAnotherNodeIsReported) {
  const std::string path = config_.DataPath + names_.StoreFile;
  DosFile otherNode;
  ASSERT_EQ(OpenDosFile(path, ShareMode::ReadWriteDenyWrite, &otherNode).Number, 0);
  CallerStore store;
  Ending ending = RunUntilItEnds([&] { OpenStoreForUpdate(kToday, config_, names_, &store); });
  EXPECT_EQ(EndingText(Out, ending),
            "\n>> Line 10000 , error 70 on accessing VISITLOG.DAT <<\nended counter 2500");
  EXPECT_GE(ending.Paused, test_support::kReportPause) << "the report's pause";
}

// The wait test's 76 leads to the fresh start, whose open reports it; both
// failures are counted.
TEST_F(CallerStoreTest, MissingDataDirectoryIsReported) {
  config_.DataPath = ".\\..\\..\\NODATA\\";
  CallerStore store;
  Ending ending = RunUntilItEnds([&] { OpenStoreForUpdate(kToday, config_, names_, &store); });
  EXPECT_EQ(EndingText(Out, ending),
            "\n>> Line 10050 , error 76 on accessing VISITLOG.DAT <<\nended counter 2");
  EXPECT_GE(ending.Paused, test_support::kReportPause) << "the report's pause";
}

TEST_F(CallerStoreTest, StoreCutBeforeTheListingIsReported) {
  WriteStore(Image("3.30", kToday, 3, 3));
  CallerStore store;
  OpenStoreForUpdate(kToday, config_, names_, &store);
  CloseStore(&store);
  // Cut behind the run's back, between the update and the listing.
  WriteStore(Image("3.30", kToday, 3, 2));
  OpenStoreForDisplay(&store);
  int read = 0;
  Ending ending = RunUntilItEnds([&] {
    for (; read < 3; ++read) ReadNextCaller(&store);
  });
  EXPECT_EQ(EndingText(Out, ending) + " read " + std::to_string(read) +
                (store.ReadHandle.IsOpen() ? " open" : " closed"),
            "\n>> Line 10160 , error 62 on accessing VISITLOG.DAT <<\nended counter 0 read 2 "
            "closed");
  EXPECT_GE(ending.Paused, test_support::kReportPause) << "the report's pause";
}

}  // namespace
}  // namespace visitlog
