// The conference directories from CONFDESC.DAT files written from the test's
// own offset table, and the node number from WCNODEID (the whole runs they
// end with a report: conference_dirs_posix_test.cc).
#include "board/conference_dirs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/error_handling.h"
#include "base/file_names.h"
#include "board/board_tree.h"
#include "sample_board.h"
#include "support/run_ending.h"

namespace visitlog {
namespace {

using boardtest::FileBytes;
using boardtest::Prefixed;

// CONFDESC.DAT: 600-byte records, conference 0 first.
constexpr size_t kRecord = 600, kBulletin = 179, kDisplay = 451, kDirCapacity = 67;

// One suite with the whole runs of conference_dirs_posix_test.cc.
using ConferenceDirsTest = boardtest::BoardTreeTest;

TEST_F(ConferenceDirsTest, ReadsTheChosenConferencesRecord) {
  // Absolute offsets, so that a wrong record length or field offset reads
  // another conference's texts.
  WriteHome("CONFDESC.DAT",
            FileBytes(4 * kRecord, {{179, Prefixed("B0\\", kDirCapacity)},
                                    {451, Prefixed("D0\\", kDirCapacity)},
                                    {779, Prefixed("B1\\", kDirCapacity)},
                                    {1051, Prefixed("D1\\", kDirCapacity)},
                                    {1379, Prefixed("B2\\", kDirCapacity)},
                                    {1651, Prefixed("D2\\", kDirCapacity)},
                                    {3 * kRecord + kBulletin, Prefixed(0, "HIDDEN", kDirCapacity)},
                                    {3 * kRecord + kDisplay,
                                     Prefixed(200, std::string(70, 'x'), kDirCapacity)}}));
  struct Expect {
    int16_t Conference;
    std::string Bulletin, Display;
  };
  const Expect cases[] = {
      {0, "B0\\", "D0\\"},
      {2, "B2\\", "D2\\"},
      {1, "B1\\", "D1\\"},
      {3, "", std::string(kDirCapacity, 'x')},
  };
  for (const Expect& c : cases) {
    BbsConfig config;
    config.BulletinDir = "stale";
    config.DisplayDir = "stale";
    ReadConferenceDirs(c.Conference, LoadFileNames(), &config);
    EXPECT_EQ(config.BulletinDir, c.Bulletin) << "conference " << c.Conference;
    EXPECT_EQ(config.DisplayDir, c.Display) << "conference " << c.Conference;
  }
  EXPECT_EQ(Out, "");
}

TEST_F(ConferenceDirsTest, ConferenceThousandStartsBeyondSixteenBits) {
  WriteHome("CONFDESC.DAT",
            FileBytes(1001 * kRecord, {{1000 * kRecord + kBulletin, Prefixed("LAST\\B\\", 67)},
                                       {1000 * kRecord + kDisplay, Prefixed("LAST\\D\\", 67)}}));
  BbsConfig config;
  ReadConferenceDirs(1000, LoadFileNames(), &config);
  EXPECT_EQ(config.BulletinDir, "LAST\\B\\");
  EXPECT_EQ(config.DisplayDir, "LAST\\D\\");
}

TEST_F(ConferenceDirsTest, UnreachableFileGivesTheCannotAccessReport) {
  BbsConfig config;
  const test_support::Ending ending =
      test_support::RunUntilItEnds([&] { ReadConferenceDirs(0, LoadFileNames(), &config); });
  EXPECT_EQ(ending.Report, ReportKind::CannotAccess);
  EXPECT_EQ(Out, "\nERROR - cannot access CONFDESC.DAT from within current directory\n");
}

struct NodeCase {
  std::optional<std::string> Wcnodeid;  // empty: not set
  int Expected;
};

constexpr int kDefaultNode = 9;  // MAKEWILD.DAT's node byte in these cases

const NodeCase kNodeCases[] = {
    {"3", 3},
    {"03", 3},
    {"7abc", 7},
    {"abc", kDefaultNode},
    {"", kDefaultNode},
    {"0", kDefaultNode},
    {std::nullopt, kDefaultNode},
    {"-2", -2},
    {"  12", 12},
    {"2.5", 2},  // halves to the even neighbour
    {"3.5", 4},
    {"40000", 32767},  // beyond 16 bits: held at the nearest 16-bit value
    {"-40000", -32768},
};

class ResolveNodeNumberTest : public ::testing::TestWithParam<NodeCase> {};

TEST_P(ResolveNodeNumberTest, LeadingNumberOtherThanZeroReplacesTheDefault) {
  const NodeCase& c = GetParam();
  BbsConfig config;
  config.NodeNumber = kDefaultNode;
  ResolveNodeNumber(c.Wcnodeid ? c.Wcnodeid->c_str() : nullptr, &config);
  EXPECT_EQ(config.NodeNumber, c.Expected) << (c.Wcnodeid ? "\"" + *c.Wcnodeid + "\"" : "unset");
}

INSTANTIATE_TEST_SUITE_P(Wcnodeid, ResolveNodeNumberTest, ::testing::ValuesIn(kNodeCases));

}  // namespace
}  // namespace visitlog
