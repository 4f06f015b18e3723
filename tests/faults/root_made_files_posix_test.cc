// A board run by its own account, and the door tried on it once as root
// (the sysop testing the door by hand): every file and directory that run
// makes (the store, the display file, the kept day and its directory, the
// run log) is the board's, so the board's next run still records its
// caller. And --check, run by the board's account, names a board file it
// cannot write because another account owns it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "faults/fault_board.h"

namespace visitlog::test_support {
namespace {

constexpr int kBoardAccount = 65534;  // "nobody", the board's account here

// The whole tree and a copy of the program given to the board's account.
void GiveTreeToTheBoard(const FaultBoard& fb) {
  const std::string program = fb.Tree.Join("visitlog");
  if (!std::filesystem::exists(program)) std::filesystem::copy_file(VISITLOG_BINARY, program);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(fb.Tree.Path())) {
    ASSERT_EQ(lchown(entry.path().c_str(), kBoardAccount, kBoardAccount), 0) << entry.path();
  }
  ASSERT_EQ(chown(fb.Tree.Path().c_str(), kBoardAccount, kBoardAccount), 0);
}

// Every entry under the tree that is not the board's: "path uid:gid".
std::vector<std::string> NotTheBoards(const FaultBoard& fb) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(fb.Tree.Path())) {
    struct stat info {};
    if (lstat(entry.path().c_str(), &info) != 0) continue;
    if (static_cast<int>(info.st_uid) != kBoardAccount ||
        static_cast<int>(info.st_gid) != kBoardAccount) {
      found.push_back(entry.path().string() + " " + std::to_string(info.st_uid) + ":" +
                      std::to_string(info.st_gid));
    }
  }
  return found;
}

RunSetup BoardRun(const FaultBoard& fb, bool asBoardAccount) {
  RunSetup setup = fb.Setup();
  setup.Environment["VISITLOG_LOG"] = fb.Board.Home + "/visitlog.log";
  if (asBoardAccount) {
    setup.Program = fb.Tree.Join("visitlog");
    setup.RunAsUser = kBoardAccount;
  }
  return setup;
}

TEST(RootMadeFilesTest, WhatARunAsRootMakesIsTheBoards) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run as root and as the board's account";
  const struct {
    const char* Label;
    bool YesterdaysStore;  // else no store yet: the run makes it
    const char* Made;      // made by the run as root, under the board home
  } cases[] = {
      {"no store yet", false, "DATA/VISITLOG.DAT"},
      {"yesterday's store to keep", true, "DATA/ARCHIVE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label);
    FaultBoard fb;
    std::filesystem::remove(fb.Board.StorePath());
    std::filesystem::remove(fb.DisplayPath());
    if (c.YesterdaysStore) {
      tools::WriteFileBytes(fb.Board.StorePath(), tools::StoreBytes(tools::DayKeyOf(2026, 12, 21),
                                                                    {tools::SampleRecord{}}));
    }
    GiveTreeToTheBoard(fb);

    const RunResult asRoot = RunVisitlog(BoardRun(fb, false));
    EXPECT_EQ(asRoot.Out.find(">> Line"), std::string::npos) << asRoot.Out;
    ASSERT_TRUE(std::filesystem::exists(fb.Board.Home + "/" + c.Made)) << c.Made;
    ASSERT_TRUE(std::filesystem::exists(fb.DisplayPath()));
    ASSERT_TRUE(std::filesystem::exists(fb.Board.Home + "/visitlog.log"));
    if (c.YesterdaysStore) {
      ASSERT_TRUE(std::filesystem::exists(fb.Board.Home + "/DATA/ARCHIVE/VL261221.DAT"));
    }
    EXPECT_EQ(NotTheBoards(fb), std::vector<std::string>{});

    // The board's own next run: the caller's next call is recorded.
    tools::SampleCaller next;
    next.CallCount = 13;
    tools::WriteDoorSys(fb.Board, 1, next);
    ASSERT_EQ(lchown((fb.Board.NodeDir(1) + "/DOOR.SYS").c_str(), kBoardAccount, kBoardAccount), 0);
    const RunResult asBoard = RunVisitlog(BoardRun(fb, true));
    EXPECT_EQ(asBoard.Out.find(">> Line"), std::string::npos) << asBoard.Out;
    EXPECT_EQ(asBoard.Err, "");
    const std::vector<tools::SampleRecord> records = fb.StoreRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].CallCount, 13);
    const std::string log = tools::ReadFileBytes(fb.Board.Home + "/visitlog.log");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
  }
}

// A store and a display file root made before the door gave its files to
// the board (or that root copied in): --check, as the board's account,
// says whose they are.
TEST(RootMadeFilesTest, CheckNamesABoardFileAnotherAccountOwns) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to give files to another account";
  const struct {
    const char* File;  // under the board home, left root's 0644
    const char* Problem;
  } cases[] = {
      {"DATA/VISITLOG.DAT", "error-line report 10020"},
      {"DISPLAY/C0/TODAY.BBS", "may not write the display file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    FaultBoard fb;
    tools::WriteFileBytes(fb.Board.StorePath(), fb.StoreWith(2));
    tools::WriteFileBytes(fb.DisplayPath(), "yesterday\r\n");
    GiveTreeToTheBoard(fb);
    const std::string path = fb.Board.Home + "/" + c.File;
    ASSERT_EQ(lchown(path.c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);

    RunSetup check = BoardRun(fb, true);
    check.Arguments = {"--check", "TODAY"};
    check.FakeTime = kFaultTimeAtRealPace;
    const RunResult run = RunVisitlog(check);
    const std::string all = run.Out + run.Err;
    const size_t problem = all.find("PROBLEM: ");
    ASSERT_NE(problem, std::string::npos) << all;
    const std::string line = all.substr(problem, all.find('\n', problem) - problem);
    EXPECT_NE(line.find(c.Problem), std::string::npos) << line;
    EXPECT_NE(line.find(path), std::string::npos) << line;
    EXPECT_NE(line.find("owned by root, not by this account, nobody"), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace visitlog::test_support
