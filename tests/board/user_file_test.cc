// The user-file lookup on ALLUSERS.DAT files written from the test's own
// offset table.
#include "board/user_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/error_handling.h"
#include "base/file_names.h"
#include "board/board_tree.h"
#include "support/run_ending.h"
#include "temp_tree.h"

namespace visitlog {
namespace {

using boardtest::Prefixed;

// ALLUSERS.DAT: records of 870 + 4 x highest conference bytes, the tag a
// length-prefixed text of capacity 10 at record offset 124.
constexpr int64_t kBase = 870, kTag = 124;
constexpr size_t kTagCapacity = 10;

struct StartCase {
  int32_t Record;
  int16_t Highest;
  int64_t Start;
};

const StartCase kStarts[] = {
    {0, 0, 0},
    {0, 1000, 0},
    {2, 0, 1740},
    {2, 10, 2 * 910},
    {1, 8191, 870 + 32764},
    {1, 8192, 870 + 32768},  // 4 x 8192 no longer fits in 16 bits
    {3, 32767, 3 * (870 + 131068)},
    {100000, 1000, 487000000},  // beyond 32 bits' positive range at 4871 records of 1000
    {INT32_MAX, 32767, int64_t{INT32_MAX} * 131938},
    {-1, 0, -870},
};

TEST(UserRecordStartTest, RecordLengthGrowsByFourBytesPerConference) {
  for (const StartCase& c : kStarts) {
    EXPECT_EQ(UserRecordStart(c.Record, c.Highest), c.Start)
        << "record " << c.Record << " highest " << c.Highest;
  }
}

// `records` tag fields of the given record length; each record's other bytes
// hold a decoy tag field at the offsets a wrong record length would reach.
std::string UserFileBytes(const std::vector<std::string>& tagFields, int64_t recordLength) {
  std::string bytes(static_cast<size_t>(recordLength) * tagFields.size(), '\0');
  for (size_t r = 0; r < tagFields.size(); ++r) {
    bytes.replace(static_cast<size_t>(recordLength * static_cast<int64_t>(r) + kTag),
                  tagFields[r].size(), tagFields[r]);
  }
  return bytes;
}

class UserFileTest : public boardtest::BoardTreeTest {
 protected:
  BbsConfig Config(int16_t highest) const {
    BbsConfig config;
    config.DataPath = ".\\..\\..\\DATA\\";
    config.HighestConference = highest;
    return config;
  }
  void WriteUsers(const std::string& bytes) const {
    tools::MakeDirectories(Home() + "/DATA");
    tools::WriteFileBytes(Home() + "/DATA/ALLUSERS.DAT", bytes);
  }
};

TEST_F(UserFileTest, TagsOfRecordsAsStored) {
  struct TagCase {
    int16_t Highest;
    int32_t Record;
    std::string Expected;
  };
  const std::vector<std::string> fields = {
      Prefixed("SYSOP", kTagCapacity),
      Prefixed(0, "HIDDEN", kTagCapacity),
      Prefixed("regular", kTagCapacity),
      Prefixed(11, "ELEVENCHARS", kTagCapacity),
      Prefixed(255, "\x8e\x99 ABCDEFGH", kTagCapacity),
      Prefixed("  pad  ", kTagCapacity),
  };
  const TagCase cases[] = {
      {0, 0, "SYSOP"},
      {0, 1, ""},
      {0, 2, "regular"},
      {0, 3, "ELEVENCHAR"},
      {0, 4, "\x8e\x99 ABCDEFG"},
      {0, 5, "  pad  "},
      {10, 2, "regular"},
      {10, 5, "  pad  "},
      {8192, 3, "ELEVENCHAR"},
  };
  for (const TagCase& c : cases) {
    WriteUsers(UserFileBytes(fields, kBase + 4 * c.Highest));
    EXPECT_EQ(ReadUserTag(c.Record, Config(c.Highest), LoadFileNames()), c.Expected)
        << "record " << c.Record << " highest " << c.Highest;
  }
  EXPECT_EQ(Out, "");
}

TEST_F(UserFileTest, RecordTwoAtTheRightStartForTenConferences) {
  // Absolute offsets: 1740 + 124 is where a record length without the
  // conferences would look; 1820 + 124 is record 2 of 910 bytes.
  WriteUsers(boardtest::FileBytes(3 * 910, {{1740 + 124, Prefixed("WRONG", kTagCapacity)},
                                            {1820 + 124, Prefixed("RIGHT", kTagCapacity)}}));
  EXPECT_EQ(ReadUserTag(2, Config(10), LoadFileNames()), "RIGHT");
  WriteUsers(boardtest::FileBytes(3 * 870, {{1740 + 124, Prefixed("AT1740", kTagCapacity)}}));
  EXPECT_EQ(ReadUserTag(2, Config(0), LoadFileNames()), "AT1740");
}

TEST_F(UserFileTest, RecordBeyondTheFileGivesAnEmptyTag) {
  const int64_t length = kBase + 4 * 2;
  const std::string three =
      UserFileBytes({Prefixed("A", 10), Prefixed("B", 10), Prefixed("C", 10)}, length);
  struct BeyondCase {
    size_t FileLength;
    int32_t Record;
  };
  const BeyondCase cases[] = {
      {three.size(), 3},                           // just after the last record
      {three.size(), 1000000},                     // far beyond
      {static_cast<size_t>(2 * length + 869), 2},  // the 870 bytes read lack their last
      {static_cast<size_t>(2 * length + 200), 2},  // the tag is there, the record is not whole
      {three.size(), -1},                          // before the file
      {0, 0},                                      // an empty user file
  };
  for (const BeyondCase& c : cases) {
    WriteUsers(three.substr(0, c.FileLength));
    EXPECT_EQ(ReadUserTag(c.Record, Config(2), LoadFileNames()), "")
        << "record " << c.Record << " of a file of " << c.FileLength;
  }
  // Only the record's first 870 bytes are read: a last record without its
  // conference bytes is still whole.
  WriteUsers(three.substr(0, static_cast<size_t>(2 * length + 870)));
  EXPECT_EQ(ReadUserTag(2, Config(2), LoadFileNames()), "C");
  EXPECT_EQ(Out, "") << "the call is still recorded, without a message";
}

TEST_F(UserFileTest, DataPathIsAPlainPrefix) {
  // Without its trailing backslash the directory and file name run together.
  tools::WriteFileBytes(Home() + "/DATAALLUSERS.DAT",
                        UserFileBytes({Prefixed("JOINED", 10)}, kBase));
  BbsConfig config = Config(0);
  config.DataPath = ".\\..\\..\\DATA";
  EXPECT_EQ(ReadUserTag(0, config, LoadFileNames()), "JOINED");
}

// The failures of the user file end the run with the error-line report.
class UserFileFailureTest : public boardtest::BoardTreeTest {};

TEST_F(UserFileFailureTest, MissingUserFileEndsTheRunWithTheErrorLine) {
  struct FailureCase {
    std::string DataPath;
    bool MakeDataDir;
    std::string Expected;
  };
  const FailureCase cases[] = {
      {".\\..\\..\\DATA\\", true,
       "\n>> Line 60000 , error 53 on accessing ALLUSERS.DAT <<\nended counter 8"},
      {".\\..\\..\\NODATA\\", false,
       "\n>> Line 60000 , error 76 on accessing ALLUSERS.DAT <<\nended counter 8"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.DataPath);
    if (c.MakeDataDir) tools::MakeDirectories(Home() + "/DATA");
    Out.clear();
    // The counter as an earlier group (the store's wait test) left it.
    ResetRetryCounter();
    for (int i = 0; i < 7; ++i) {
      ASSERT_EQ(HandleFailure(Handler::StoreWaitTest, FailureOf(53), 10000, "VISITLOG.DAT"),
                HandlerDecision::ChangePath);
    }
    BbsConfig config;
    config.DataPath = c.DataPath;
    test_support::Ending ending =
        test_support::RunUntilItEnds([&] { ReadUserTag(1, config, LoadFileNames()); });
    EXPECT_EQ(test_support::EndingText(Out, ending), c.Expected);
    EXPECT_GE(ending.Paused, test_support::kReportPause) << "the report's pause";
  }
}

}  // namespace
}  // namespace visitlog
