// The configuration reader on MAKEWILD.DAT files written from the test's own
// offset table (the whole runs it ends with a report: bbs_config_posix_test.cc).
#include "board/bbs_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error_handling.h"
#include "base/file_names.h"
#include "board/board_tree.h"
#include "sample_board.h"
#include "support/run_ending.h"

namespace visitlog {
namespace {

using boardtest::FileBytes;
using boardtest::Prefixed;

// MAKEWILD.DAT as the board writes it: offsets and capacities.
constexpr size_t kFirstName = 6, kLastName = 22, kBoardName = 64, kDataPath = 163;
// The node number takes one byte. The highest conference takes two, at 803 and 804, so the file
// size below is 803 + 2 = 805.
constexpr size_t kNodeByte = 794, kHighest = 803;
constexpr size_t kFileSize = 805;  // the last byte read is 804

// One file's field bytes and the values expected from them. The byte columns are strings that can
// hold zero bytes, so rows with a zero byte build them with an explicit length; a plain literal
// would end at the first zero.
struct ConfigCase {
  const char* Label;
  std::string FirstName, LastName, BoardName, DataPath;  // whole length-prefixed fields
  std::string NodeByte, HighestBytes;
  std::string ExpectBoard, ExpectSysop, ExpectDataPath;
  int ExpectNode, ExpectHighest;
};

// The node byte is unsigned, so \xff gives 255 and \x80 gives 128. The highest conference is
// signed with its low byte first: 0a 00 gives 10, 00 20 gives 8192, ff 7f gives 32767 and 00 80
// gives -32768. A length byte above the capacity is held to it: 16 on a 15-character name gives 15
// characters. The blank between first and last name stays even when both are empty, so the sysop
// name is then a single blank.
const ConfigCase kConfigCases[] = {
    {"ordinary board", Prefixed("John", 15), Prefixed("van Dam", 15),
     Prefixed("The Sample Board", 30), Prefixed(".\\..\\..\\DATA\\", 67), "\x03",
     std::string("\x0a\x00", 2), "The Sample Board", "JOHN VAN DAM", ".\\..\\..\\DATA\\", 3, 10},
    {"length bytes 0 hide stored characters", Prefixed(0, "Sam", 15), Prefixed(0, "Sysop", 15),
     Prefixed(0, "Old Name", 30), Prefixed(0, "C:\\OLD\\", 67), std::string(1, '\0'),
     std::string("\0\0", 2), "", " ", "", 0, 0},
    {"length bytes over capacity take the whole field", Prefixed(255, "abcdefghijklmnopq", 15),
     Prefixed(16, "ABCDEFGHIJKLMNOP", 15), Prefixed(255, "0123456789012345678901234567890123", 30),
     Prefixed(68, std::string(67, 'D'), 67), "\xff", "\xff\x7f", "012345678901234567890123456789",
     "ABCDEFGHIJKLMNO ABCDEFGHIJKLMNO", std::string(67, 'D'), 255, 32767},
    {"only a to z are upper-cased", Prefixed("jos\x82 {z}", 15), Prefixed("\x84rger-m\xfcller", 15),
     Prefixed("board", 30), Prefixed("c:\\wc\\data", 67), "\x01", "\xff\xff", "board",
     "JOS\x82 {Z} \x84RGER-M\xfcLLER", "c:\\wc\\data", 1, -1},
    {"conferences beyond 8191 and the lowest value", Prefixed("A", 15), Prefixed("", 15),
     Prefixed("B", 30), Prefixed("", 67), "\x80", std::string("\x00\x20", 2), "B", "A ", "", 128,
     8192},
    {"signed 16-bit little-endian", Prefixed("", 15), Prefixed("B", 15), Prefixed("", 30),
     Prefixed("", 67), std::string(1, '\0'), std::string("\x00\x80", 2), "", " B", "", 0, -32768},
};

// Joins the temporary board tree with one row of the table, which the test body gets through
// GetParam.
class ReadBbsConfigTest : public boardtest::BoardTreeTest,
                          public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(ReadBbsConfigTest, ReadsTheSixFields) {
  const ConfigCase& c = GetParam();
  // Bytes outside the six fields stay zero. The highest conference ends exactly at the file size,
  // so the file is not made longer and a read past byte 804 would hit its end.
  WriteHome("MAKEWILD.DAT", FileBytes(kFileSize, {{kFirstName, c.FirstName},
                                                  {kLastName, c.LastName},
                                                  {kBoardName, c.BoardName},
                                                  {kDataPath, c.DataPath},
                                                  {kNodeByte, c.NodeByte},
                                                  {kHighest, c.HighestBytes}}));
  // The file lies in the board home while the current directory is the node's, two levels below,
  // so this also checks that the reader finds it from there.
  BbsConfig config = ReadBbsConfig(LoadFileNames());
  EXPECT_EQ(config.BoardName, c.ExpectBoard);
  EXPECT_EQ(config.SysopName, c.ExpectSysop);
  EXPECT_EQ(config.DataPath, c.ExpectDataPath);
  EXPECT_EQ(config.NodeNumber, c.ExpectNode);
  EXPECT_EQ(config.HighestConference, c.ExpectHighest);
  EXPECT_EQ(Out, "") << "a good file prints nothing";
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadBbsConfigTest, ::testing::ValuesIn(kConfigCases));

// One suite with the whole runs of bbs_config_posix_test.cc.
using BbsConfigTest = boardtest::BoardTreeTest;

// The bytes come from the sample board's own writer, not from the offsets above, so a writer and a
// reader that disagree on the layout fail here even while the table's cases pass.
TEST_F(BbsConfigTest, ReadsTheSampleBoardsFile) {
  tools::SampleBoardSetup setup;
  setup.SysopFirst = "john";
  setup.SysopLast = "van Dam";
  setup.DefaultNode = 4;
  setup.HighestConference = 1000;
  WriteHome("MAKEWILD.DAT", tools::MakewildBytes(setup, "C:\\WC\\DATA\\"));
  BbsConfig config = ReadBbsConfig(LoadFileNames());
  // The setup's default board name is compared, since this test does not set one.
  EXPECT_EQ(config.BoardName, setup.BoardName);
  EXPECT_EQ(config.SysopName, "JOHN VAN DAM");
  EXPECT_EQ(config.DataPath, "C:\\WC\\DATA\\");
  EXPECT_EQ(config.NodeNumber, 4);
  EXPECT_EQ(config.HighestConference, 1000);
}

TEST_F(BbsConfigTest, UnreachableFileGivesTheCannotAccessReport) {
  const std::string report = "\nERROR - cannot access MAKEWILD.DAT from within current directory\n";
  // The configuration is dropped because the read is expected to end in a report, which
  // RunUntilItEnds hands back with the time paused.
  const auto read = [] { ReadBbsConfig(LoadFileNames()); };
  // Missing file.
  test_support::Ending ending = test_support::RunUntilItEnds(read);
  EXPECT_EQ(ending.Report, ReportKind::CannotAccess);
  EXPECT_EQ(Out, report);
  EXPECT_EQ(ending.Paused, 0);
  // A directory where the file should be.
  Out.clear();
  // The missing-file step left nothing under this name, so the directory can be made. The path now
  // exists, so a reader that tested only for existence would get past that test and miss the
  // report.
  tools::MakeDirectories(Home() + "/MAKEWILD.DAT");
  ending = test_support::RunUntilItEnds(read);
  EXPECT_EQ(ending.Report, ReportKind::CannotAccess);
  // The captured output was emptied before this second read, so the text must come from it alone.
  EXPECT_EQ(Out, report);
}

}  // namespace
}  // namespace visitlog
