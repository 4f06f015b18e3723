// Whole runs of the program on MAKEWILD.DAT files the configuration reader
// refuses: what the board's console shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board_tree.h"
#include "run/command_line.h"
#include "sample_board.h"

namespace visitlog {
namespace {

using boardtest::kBanner;
// One suite with the in-process tests of bbs_config_test.cc.
using BbsConfigTest = boardtest::BoardTreeTest;

TEST_F(BbsConfigTest, MissingFileEndsTheRunBelowTheBannerWithoutPause) {
  test_support::RunResult result = RunInNode({"TODAY"}, /*fast=*/false);
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_EQ(result.Out,
            kBanner + "\nERROR - cannot access MAKEWILD.DAT from within current directory\n");
  EXPECT_LT(result.Seconds, 2) << "the cannot-access report does not pause";
}

struct TruncationCase {
  size_t Length;
  int Location;  // of the first read the file is too short for
};

// Reads in the order board name, first name, last name, data path, node
// byte, highest conference: a file that ends inside a field fails there.
const TruncationCase kTruncations[] = {
    {0, 40030},   {38, 40030},  {94, 40030},  {95, 40055},  {230, 40055},
    {231, 40070}, {794, 40070}, {795, 40080}, {804, 40080},
};

TEST_F(BbsConfigTest, ShortFileEndsTheRunWithTheErrorLineOfTheFailedRead) {
  tools::SampleBoardSetup setup;
  const std::string whole = tools::MakewildBytes(setup, ".\\..\\..\\DATA\\");
  for (const TruncationCase& c : kTruncations) {
    WriteHome("MAKEWILD.DAT", whole.substr(0, c.Length));
    test_support::RunResult result = RunInNode({"TODAY"});
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Out, kBanner + "\n>> Line " + std::to_string(c.Location) +
                              " , error 62 on accessing MAKEWILD.DAT <<\n")
        << "length " << c.Length;
  }
}

TEST_F(BbsConfigTest, HighestConferenceBoundsTheCommandLinesConference) {
  struct BoundCase {
    int Highest;
    std::vector<std::string> Arguments;
    std::string Shown;
  };
  const BoundCase cases[] = {
      {-1, {"TODAY"}, "TODAY"},  // conference 0 is too high too
      {-1, {"today", "-c:0"}, "TODAY -C:0"},
      {2, {"TODAY", "-c:3"}, "TODAY -C:3"},
      {8192, {"TODAY", "-c:1001"}, "TODAY -C:1001"},
  };
  for (const BoundCase& c : cases) {
    tools::SampleBoardSetup setup;
    setup.HighestConference = c.Highest;
    WriteHome("MAKEWILD.DAT", tools::MakewildBytes(setup, ".\\..\\..\\DATA\\"));
    test_support::RunResult result = RunInNode(c.Arguments);
    EXPECT_EQ(result.ExitStatus, 0);
    EXPECT_EQ(result.Out, kBanner + "\nCOMMAND LINE: " + c.Shown + "\n>> " +
                              std::string(CommandLineMessage(12)) + " <<\n")
        << c.Shown << " with highest " << c.Highest;
    EXPECT_GT(result.Seconds, 0.1) << "the error pauses";
    EXPECT_LT(result.Seconds, 5);
  }
}

}  // namespace
}  // namespace visitlog
