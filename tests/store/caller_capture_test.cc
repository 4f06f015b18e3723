// The caller capture: its text rules as tables, and the record it makes
// from DOOR.SYS, the user file and the activity log through real files of a
// sample board.
#include "store/caller_capture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/error_handling.h"
#include "store/store_fixture.h"
#include "support/drop_file_bytes.h"
#include "support/run_ending.h"

namespace visitlog {
namespace {

using storetest::kHeader;
using storetest::kRecord;
using storetest::kToday;
using storetest::StoreFile;

// The first character and the one after each separator (blank, apostrophe, hyphen, period,
// underscore) are kept as they stand; any other A to Z becomes lower case. Nothing is ever raised
// to a capital, so "john doe" comes back unchanged. In "JOHN Q. PUBLIC" the period protects the
// blank behind it, which leaves the P to be lowered.
TEST(CleanUpNameTest, CapitalAtTheStartOfEveryWord) {
  const std::pair<std::string, std::string> cases[] = {
      {"JOHN DOE", "John Doe"},
      {"O'NEIL", "O'Neil"},
      {"JEAN-PAUL SMITH", "Jean-Paul Smith"},
      {"JOHN Q. PUBLIC", "John Q. public"},  // two separators: the second is skipped
      {"MARY_ANN", "Mary_Ann"},
      {"A.B.C", "A.B.C"},
      {"john doe", "john doe"},  // the first character is never changed
      {"éMILE ZOLA", "émile Zola"},
      {"X", "X"},
      {"", ""},
      {"  LEADING", "  Leading"},            // the second blank is a separator: L is skipped
      {"Ö\x8eSTERREICH", "Ö\x8esterreich"},  // only A to Z change case
      {"DOE-", "Doe-"},
  };
  for (const auto& [name, cleaned] : cases) EXPECT_EQ(CleanUpName(name), cleaned) << name;
}

// The results fit characters 1 to 2 joined to characters 4 to 5 and read as a number up to the
// first character that is no digit. "14:3" gives "143", and "9:05" gives "9:5", which stops at the
// colon and is 9, not 905.
TEST(TimeLineValueTest, HoursAndMinutesByPosition) {
  const std::pair<std::string, int> cases[] = {
      {"14:32", 1432}, {"00:01", 1}, {"23:59", 2359}, {"9:05", 9},
      {"", 0},         {"14", 14},   {"14:3", 143},   {"14:32:10", 1432},
  };
  for (const auto& [line, value] : cases) EXPECT_EQ(TimeLineValue(line), value) << line;
}

class CaptureTest : public storetest::StoreTest {
 protected:
  // Captures at 14:34 in the program's order: the caller read first, then
  // today's store (empty) opened for update, the call appended, the store
  // closed; the file after.
  StoreFile Capture(int hour = 14, int minute = 34) {
    LocalDateTime now;
    now.Year = 2026;
    now.Month = 12;
    now.Day = 22;
    now.Hour = hour;
    now.Minute = minute;
    // The caller is read before any store handle exists, so a run that ends inside ReadCaller
    // leaves no store behind.
    DropFileCall call = ReadCaller(config_, names_, now);
    EXPECT_FALSE(OpenFilesBesidesStore()) << "DOOR.SYS and the log are closed";
    CallerStore store;
    OpenStoreForUpdate(kToday, config_, names_, &store);
    // This is also called when ReadCaller found nobody to record. The count then stays 0 and the
    // file is a bare header, which the NoRecord cases rely on.
    AppendCapturedCall(&call, &store);
    CloseStore(&store);
    return ReadStore();
  }
  void WriteDoorSys(const std::string& bytes) const {
    // DOOR.SYS goes to node 1's directory even in the cases that set config_.NodeNumber to 7 or
    // 1000; that number does not move the file.
    tools::WriteFileBytes(board_.NodeDir(1) + "/DOOR.SYS", bytes);
  }
  void WriteLog(const std::string& name, const std::string& bytes) const {
    tools::WriteFileBytes(board_.Home + "/" + name, bytes);
  }
  // Counts this process's open descriptors on board files other than the store.
  static bool OpenFilesBesidesStore() {
    // Descriptors 0 to 2 are the standard streams. The numbers may have gaps, so the loop goes on
    // past a closed one instead of stopping there.
    for (int fd = 3; fd < 1024; ++fd) {
      char link[64];
      char target[4096] = {};
      std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
      // readlink writes no terminating zero, so the returned length marks the end of the path. It
      // returns -1 for a descriptor that is not open.
      ssize_t n = readlink(link, target, sizeof target - 1);
      if (n <= 0) continue;
      std::string path(target, static_cast<size_t>(n));
      // Only paths with the board's directory name in them count, which leaves out pipes and other
      // files the test process may hold. The first match settles the answer; no number is
      // returned.
      if (path.find("visitlog-store") != std::string::npos &&
          path.find("VISITLOG.DAT") == std::string::npos) {
        return true;
      }
    }
    return false;
  }
};

TEST_F(CaptureTest, RecordsTheCallerOfDoorSys) {
  WriteDoorSys(test_support::DropFileBytes({{2, "28800"},
                                            {4, "3"},
                                            {10, "JEAN-PAUL SMITH   "},
                                            {11, "Paris, a town with a rather long name"},
                                            {16, "1234"},
                                            {26, "2"},
                                            {38, "N"},
                                            {44, "13:58"},
                                            {45, "14:32"}}));
  StoreFile after = Capture();
  ASSERT_EQ(after.Count(), 1);
  // A record is 77 bytes: node at 0, log-on at 2, log-off at 4, name at 6, town at 31, tag at 61,
  // speed at 71, error-correction mark at 73, carrier flag at 74 and calls at 75. Numbers are 16
  // bits, low byte first.
  ASSERT_EQ(after.Bytes.size(), kHeader + kRecord);
  const std::string r = after.Record(0);
  EXPECT_EQ(storetest::Little(r, 0, 2), 3);
  EXPECT_EQ(storetest::Little(r, 2, 2), 1358);
  EXPECT_EQ(storetest::Little(r, 4, 2), 1432);
  EXPECT_EQ(r.substr(6, 25), "Jean-Paul Smith          ");
  // The town is cut to its 30 bytes, while the shorter name above is filled with blanks to 25.
  EXPECT_EQ(r.substr(31, 30), "Paris, a town with a rather lo");
  EXPECT_EQ(r.substr(61, 10), "GUEST     ") << "record 2 of the sample user file";
  EXPECT_EQ(storetest::Little(r, 71, 2), 28800);
  EXPECT_EQ(r[73], 'N');
  EXPECT_EQ(r[74], '\0');
  EXPECT_EQ(storetest::Little(r, 75, 2), 1234);
}

TEST_F(CaptureTest, LinesFilledByPosition) {
  struct LineCase {
    const char* Label;
    std::vector<std::pair<int, std::string>> Lines;
    size_t Field, Width;
    std::string Expected;  // the field's bytes
  };
  // Builds the two bytes as stored, low byte first: 32767 becomes FF 7F and -32768 becomes 00 80.
  auto i16 = [](int v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
  };
  // Numbers outside 16 bits stop at the nearest limit and do not wrap: 115200 is stored as 32767.
  // A name of blanks still makes a record, unlike the empty name line in NoRecord.
  const LineCase cases[] = {
      {"line 38 empty", {{38, ""}}, 73, 1, " "},
      {"line 38 word", {{38, "Yes"}}, 73, 1, "Y"},
      {"line 10 blanks only", {{10, "    "}}, 6, 25, std::string(25, ' ')},
      {"speed beyond 16 bits", {{2, "115200"}}, 71, 2, i16(32767)},
      {"node below 16 bits", {{4, "-40000"}}, 0, 2, i16(-32768)},
      {"calls beyond 16 bits", {{16, "99999"}}, 75, 2, i16(32767)},
      {"speed with text", {{2, " 2400 BPS"}}, 71, 2, i16(2400)},
      {"speed rounded halves to even", {{2, "2.5"}}, 71, 2, i16(2)},
      {"no number", {{16, "many"}}, 75, 2, i16(0)},
      {"log-on 9:05", {{44, "9:05"}}, 2, 2, i16(9)},
      {"user beyond the user file", {{26, "999"}}, 61, 10, std::string(10, ' ')},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.Label);
    // Without this the next capture would append to the previous case's store, and the count would
    // be 2.
    std::remove(board_.StorePath().c_str());
    WriteDoorSys(test_support::DropFileBytes(c.Lines));
    StoreFile after = Capture();
    ASSERT_EQ(after.Count(), 1);
    EXPECT_EQ(after.Record(0).substr(c.Field, c.Width), c.Expected);
  }
}

TEST_F(CaptureTest, NoRecord) {
  struct NoRecordCase {
    const char* Label;
    bool WriteDrop;
    std::string Drop;
    int Hour, Minute;
  };
  const NoRecordCase cases[] = {
      {"no DOOR.SYS", false, "", 14, 34},
      {"line 10 empty", true, test_support::DropFileBytes({{10, ""}}), 14, 34},
      // An empty name line needs no more than 10 lines.
      {"line 10 empty, 10 lines", true, test_support::DropFileBytes({{10, ""}}, 10), 14, 34},
      {"stale: 14:32 at 14:35", true, test_support::DropFileBytes({{45, "14:32"}}), 14, 35},
      {"no log-off time", true, test_support::DropFileBytes({{45, ""}}), 14, 34},
  };
  for (const NoRecordCase& c : cases) {
    SCOPED_TRACE(c.Label);
    std::remove(board_.StorePath().c_str());
    // DOOR.SYS must go too, or a case that writes none would capture a file left from before.
    std::remove((board_.NodeDir(1) + "/DOOR.SYS").c_str());
    if (c.WriteDrop) WriteDoorSys(c.Drop);
    StoreFile after = Capture(c.Hour, c.Minute);
    EXPECT_EQ(after.Count(), 0);
    // The store is still created for the day, with its header and nothing behind it.
    EXPECT_EQ(after.Bytes.size(), kHeader);
    EXPECT_EQ(Out, "");
  }
}

// A call counts for two minutes after its log-off: 14:32 is recorded at 14:34 but not at 14:35.
// The difference runs across midnight, so 23:59 is still fresh at 0:01, and a log-off one minute
// ahead of the clock is accepted.
TEST_F(CaptureTest, StaleTestWithTheTimeOfDay) {
  struct TimeCase {
    const char* Logoff;
    int Hour, Minute;
    int32_t Count;
  };
  const TimeCase cases[] = {
      {"14:32", 14, 34, 1}, {"14:32", 14, 35, 0}, {"23:59", 0, 1, 1},
      {"10:30", 10, 29, 1}, {"9:05", 9, 7, 1},    {"9:05", 9, 8, 0},
  };
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(std::string(c.Logoff) + " at " + std::to_string(c.Hour) + ":" +
                 std::to_string(c.Minute));
    std::remove(board_.StorePath().c_str());
    WriteDoorSys(test_support::DropFileBytes({{45, c.Logoff}}));
    StoreFile after = Capture(c.Hour, c.Minute);
    ASSERT_EQ(after.Count(), c.Count);
    if (c.Count == 1) {
      // For "9:05" the stored value is 9, yet the cases at 9:07 and 9:08 show that the stale test
      // takes the full time, five past nine.
      EXPECT_EQ(storetest::Little(after.Record(0), 4, 2), TimeLineValue(c.Logoff));
    }
  }
}

TEST_F(CaptureTest, DroppedCarrierFromTheTailOfTheNodesLog) {
  const std::string message = "Off by DROPPING CARRIER.";
  struct LogCase {
    const char* Label;
    int16_t NodeNumber;
    const char* Name;  // nullptr: no log
    std::string Bytes;
    uint8_t Flag;
  };
  // The run's node number picks the log, with at least three digits in its extension: 7 reads
  // ACTIVITY.007 and 1000 reads ACTIVITY.1000. The message must match in letter case.
  const LogCase cases[] = {
      {"500 bytes ending in the message", 1, "ACTIVITY.001",
       test_support::ActivityLogBytes(500, "14:31 " + message + "\r\n"), 255},
      {"other letter case", 1, "ACTIVITY.001",
       test_support::ActivityLogBytes(500, "14:31 Off by dropping carrier.\r\n"), 0},
      {"normal log-off", 1, "ACTIVITY.001",
       test_support::ActivityLogBytes(500, "14:31 Logged off.\r\n"), 0},
      {"missing", 1, nullptr, "", 0},
      // An empty log holds no such line: the caller is still recorded.
      {"empty", 1, "ACTIVITY.001", "", 0},
      // The last byte is not read: the message must end before it.
      {"message in the last byte", 1, "ACTIVITY.001", test_support::ActivityLogBytes(300, message),
       0},
      {"the run's node names the log", 7, "ACTIVITY.007",
       test_support::ActivityLogBytes(200, message + "\r\n"), 255},
      {"another node's log", 7, "ACTIVITY.001",
       test_support::ActivityLogBytes(200, message + "\r\n"), 0},
      {"node 1000", 1000, "ACTIVITY.1000", test_support::ActivityLogBytes(200, message + "\r\n"),
       255},
  };
  for (const LogCase& c : cases) {
    SCOPED_TRACE(c.Label);
    std::remove(board_.StorePath().c_str());
    // Every log name used in the table is removed, so that a message left by an earlier case
    // cannot set the flag in a later one.
    for (const char* name : {"ACTIVITY.001", "ACTIVITY.007", "ACTIVITY.1000"}) {
      std::remove((board_.Home + "/" + name).c_str());
    }
    if (c.Name != nullptr) WriteLog(c.Name, c.Bytes);
    config_.NodeNumber = c.NodeNumber;
    WriteDoorSys(test_support::DropFileBytes({{4, "1"}}));
    StoreFile after = Capture();
    ASSERT_EQ(after.Count(), 1) << "recorded";
    // The cast is needed because 255 held in a signed char would compare as -1.
    EXPECT_EQ(static_cast<uint8_t>(after.Record(0)[74]), c.Flag);
    EXPECT_EQ(storetest::Little(after.Record(0), 0, 2), 1) << "Node is line 4";
  }
}

// A DOOR.SYS that ends before the capture's last line ends the run (the
// reader's report, board/drop_file) before the store is touched.
TEST_F(CaptureTest, AShortDoorSysEndsTheRunBeforeTheStore) {
  WriteDoorSys(test_support::DropFileBytes({}, 44));
  LocalDateTime now;
  now.Hour = 14;
  now.Minute = 34;
  // ReadCaller does not return here; RunUntilItEnds catches the ending so that the report, the
  // open files and the store can be checked afterwards.
  test_support::Ending ending =
      test_support::RunUntilItEnds([&] { ReadCaller(config_, names_, now); });
  EXPECT_EQ(Out, "\n>> Line 30000 , error 62 on accessing DOOR.SYS <<\n");
  EXPECT_TRUE(ending.Ended);
  EXPECT_FALSE(OpenFilesBesidesStore()) << "files closed";
  // The caller is read before the store is opened: the store is untouched.
  EXPECT_FALSE(tools::FileExists(board_.StorePath()));
}

}  // namespace
}  // namespace visitlog
