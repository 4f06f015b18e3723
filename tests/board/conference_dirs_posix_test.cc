// Whole runs of the program on boards whose CONFDESC.DAT is missing or
// shorter than the conference: what the board's console shows.
#include <gtest/gtest.h>

#include <string>

#include "board/board_tree.h"
#include "sample_board.h"

namespace visitlog {
namespace {

using boardtest::kBanner;
// One suite with the in-process tests of conference_dirs_test.cc.
using ConferenceDirsTest = boardtest::BoardTreeTest;

// CONFDESC.DAT: 600-byte records, conference 0 first.
constexpr size_t kRecord = 600, kBulletin = 179, kDisplay = 451, kDirCapacity = 67;

TEST_F(ConferenceDirsTest, ShortFileEndsTheRunWithTheErrorLine) {
  tools::SampleBoardSetup setup;
  setup.HighestConference = 5;
  WriteHome("MAKEWILD.DAT", tools::MakewildBytes(setup, ".\\..\\..\\DATA\\"));
  struct ShortCase {
    size_t Length;
    const char* Conference;
    int Location;
  };
  const ShortCase cases[] = {
      {2 * kRecord, "-c:2", 20030},                   // no record at all
      {3 * kRecord + kBulletin + 10, "-c:3", 20030},  // ends inside the bulletin field
      {3 * kRecord + kDisplay + kDirCapacity, "-c:3",
       20040},  // one byte short of the display field
  };
  for (const ShortCase& c : cases) {
    WriteHome("CONFDESC.DAT", std::string(c.Length, '\0'));
    test_support::RunResult result = RunInNode({"TODAY", c.Conference});
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Out, kBanner + "\n>> Line " + std::to_string(c.Location) +
                              " , error 62 on accessing CONFDESC.DAT <<\n")
        << "length " << c.Length;
  }
}

TEST_F(ConferenceDirsTest, MissingFileEndsTheRunWithoutPause) {
  tools::SampleBoardSetup setup;
  WriteHome("MAKEWILD.DAT", tools::MakewildBytes(setup, ".\\..\\..\\DATA\\"));
  test_support::RunResult result = RunInNode({"TODAY"}, /*fast=*/false);
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_EQ(result.Out,
            kBanner + "\nERROR - cannot access CONFDESC.DAT from within current directory\n");
  EXPECT_LT(result.Seconds, 2);
}

}  // namespace
}  // namespace visitlog
