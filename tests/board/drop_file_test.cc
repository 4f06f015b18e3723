// The drop-file reader on DOOR.SYS files written from the test's own line
// numbers: which line each field is, where reading stops, and a file that
// ends too soon.
#include "board/drop_file.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/file_names.h"
#include "board/board_tree.h"
#include "platform/failure.h"
#include "support/drop_file_bytes.h"
#include "support/run_ending.h"

namespace visitlog {
namespace {

// The lines the capture uses, by number, as the board's documentation lists them.
struct UsedLine {
  int Number;
  std::string DropFileLines::*Field;
};
const UsedLine kUsedLines[] = {
    {2, &DropFileLines::Speed},   {4, &DropFileLines::Node},       {10, &DropFileLines::UserName},
    {11, &DropFileLines::From},   {16, &DropFileLines::CallCount}, {26, &DropFileLines::UserRecord},
    {38, &DropFileLines::EcFlag}, {44, &DropFileLines::LogonTime}, {45, &DropFileLines::LogoffTime},
};

class DropFileTest : public boardtest::BoardTreeTest {
 protected:
  void WriteDropFile(const std::string& bytes) const {
    tools::WriteFileBytes(NodeDir() + "/DOOR.SYS", bytes);
  }
  FileNames names_ = LoadFileNames();
};

TEST_F(DropFileTest, EachFieldIsItsOwnLine) {
  // Every line says its number, so a field read from a neighbouring line shows.
  std::vector<std::pair<int, std::string>> lines;
  for (int n = 1; n <= 52; ++n) lines.emplace_back(n, "line " + std::to_string(n) + " ");
  WriteDropFile(test_support::DropFileBytes(lines));
  const DropFileLines read = ReadDropFile(names_);
  EXPECT_FALSE(read.Missing);
  for (const UsedLine& used : kUsedLines) {
    EXPECT_EQ(read.*used.Field, "line " + std::to_string(used.Number) + " ") << used.Number;
  }
  EXPECT_EQ(Out, "");
}

TEST_F(DropFileTest, ANameLineThatIsEmptyEndsTheReading) {
  // Ten lines are enough for a DOOR.SYS that names nobody.
  WriteDropFile(test_support::DropFileBytes({{10, ""}}, 10));
  const DropFileLines read = ReadDropFile(names_);
  EXPECT_FALSE(read.Missing);
  EXPECT_EQ(read.Speed, "14400");
  EXPECT_EQ(read.Node, "1");
  EXPECT_EQ(read.UserName, "");
  EXPECT_EQ(read.LogoffTime, "");
  EXPECT_EQ(Out, "");
}

TEST_F(DropFileTest, AMissingDropFileIsHandedBack) {
  const DropFileLines read = ReadDropFile(names_);
  EXPECT_EQ(read.Missing.Number, kFileNotFound);
  EXPECT_NE(read.Missing.HostPath.find("DOOR.SYS"), std::string::npos) << read.Missing.HostPath;
  EXPECT_EQ(Out, "");
}

// A DOOR.SYS that ends before the last line read ends the run with the
// error-line report.
TEST_F(DropFileTest, AShortDropFileEndsTheRun) {
  for (int lineCount : {44, 20, 9, 0}) {
    SCOPED_TRACE(std::to_string(lineCount) + " lines");
    Out.clear();
    WriteDropFile(test_support::DropFileBytes({}, lineCount));
    const test_support::Ending ending = test_support::RunUntilItEnds([&] { ReadDropFile(names_); });
    EXPECT_EQ(Out, "\n>> Line 30000 , error 62 on accessing DOOR.SYS <<\n");
    EXPECT_TRUE(ending.Ended);
    EXPECT_GE(ending.Paused, test_support::kReportPause) << "the report's pause";
  }
}

}  // namespace
}  // namespace visitlog
