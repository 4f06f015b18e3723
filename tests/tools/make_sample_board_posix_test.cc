// The sample-board tool: the tree it writes is one the program runs on, from
// every node directory it names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "file_holder.h"
#include "program_command.h"
#include "sample_board.h"
#include "support/run_binary.h"
#include "temp_tree.h"

namespace visitlog {
namespace {

// The tool goes through RunVisitlog too, by RunSetup::Program, so its runs get the same timeout
// and output capture as the program's own.
const std::string kTool = std::string(VISITLOG_BINARY_DIR) + "/make_sample_board";

// Makes a board for four nodes, checks its files and store, then runs the program from each node's
// directory with the WCNODEID that the tool printed for it.
TEST(MakeSampleBoardTest, TheProgramRunsOnEveryNodeItNames) {
  tools::TempTree tree;
  test_support::RunSetup make;
  make.Program = kTool;
  make.Arguments = {tree.Join("board"), "--nodes", "4"};
  test_support::RunResult made = test_support::RunVisitlog(make);
  // The tool's error output goes into the failure message, and the test stops here because
  // everything below reads the tree.
  ASSERT_EQ(made.ExitStatus, 0) << made.Err;

  const std::string home = tree.Join("board") + "/WC";
  for (const char* file : {"/MAKEWILD.DAT", "/CONFDESC.DAT", "/VISITLOG.NOT", "/ACTIVITY.002",
                           "/DATA/ALLUSERS.DAT", "/DATA/VISITLOG.DAT"}) {
    EXPECT_TRUE(tools::FileExists(home + file)) << file;
  }
  // The store holds earlier calls of today.
  std::time_t clock = std::time(nullptr);
  std::tm now{};
  localtime_r(&clock, &now);
  int32_t dayKey = 0, count = 0;
  std::vector<tools::SampleRecord> records =
      tools::ParseStoreRecords(tools::ReadFileBytes(home + "/DATA/VISITLOG.DAT"), &dayKey, &count);
  // The C library counts years from 1900 and months from 0, so December 2026 arrives as 126 and
  // 11.
  EXPECT_EQ(dayKey, tools::DayKeyOf(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday));
  EXPECT_GE(records.size(), 3u);

  for (int node = 1; node <= 4; ++node) {
    const std::string nodeDir = home + "/NODES/NODE" + std::to_string(node);
    EXPECT_NE(made.Out.find(nodeDir), std::string::npos) << "names node " << node;
    EXPECT_NE(made.Out.find("WCNODEID=" + std::to_string(node)), std::string::npos);
    // This one is an ASSERT because the run below starts in this directory; the checks above it
    // only record a failure and go on.
    ASSERT_TRUE(tools::FileExists(nodeDir + "/DOOR.SYS")) << node;
    test_support::RunSetup run;
    run.Arguments = {"TODAY", "-p", "-q"};
    run.Directory = nodeDir;
    run.Environment["WCNODEID"] = std::to_string(node);
    test_support::RunResult result = test_support::RunVisitlog(run);
    EXPECT_EQ(result.ExitStatus, 0);
    // The screen is searched as well as the status, so a report shown by a run that still ends
    // with 0 fails the test.
    EXPECT_EQ(result.Out.find("ERROR"), std::string::npos) << result.Out;
    EXPECT_EQ(result.Out.find(">> "), std::string::npos) << result.Out;
    // A report pauses for ten seconds, so a run under five has not stopped at one.
    EXPECT_LT(result.Seconds, 5) << "no report pause";
  }
  // The tool leaves no bulletin on a fresh board, as a later test shows, so this one comes from
  // the runs above.
  EXPECT_TRUE(tools::FileExists(home + "/DISPLAY/C0/TODAY.BBS"));
}

// The files of a board tree by their path under it, directories left out.
std::map<std::string, std::string> FilesUnder(const std::string& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    // Because of this an empty directory goes unnoticed when two trees are compared.
    if (!entry.is_regular_file()) continue;
    // The generic form has forward slashes, which the names looked up below, such as
    // "WC/DATA/VISITLOG.DAT", rely on.
    files[std::filesystem::relative(entry.path(), root).generic_string()] =
        tools::ReadFileBytes(entry.path().string());
  }
  return files;
}

// DOOR.SYS without its log-on and log-off lines (44 and 45), which tell the
// moment the tool ran.
std::string WithoutCallTimes(const std::string& doorSys) {
  std::string kept;
  size_t start = 0;
  // Lines are counted from 1. A text of fewer than 44 lines comes back unchanged.
  for (int line = 1; start < doorSys.size(); ++line) {
    size_t end = doorSys.find("\r\n", start);
    // The piece takes its CR LF along, so the kept lines stay byte for byte. In "a\r\nb" the first
    // piece ends at 3, and the last, which has no line end, at the text's size of 4.
    end = end == std::string::npos ? doorSys.size() : end + 2;
    if (line != 44 && line != 45) kept += doorSys.substr(start, end - start);
    start = end;
  }
  return kept;
}

// The Windows ZIP carries the sample board as the tool writes it (the ZIP's
// DEMO.BAT writes it anew with the tool before each demonstration), without
// a caller store; VISITLOG_UPDATE_GOLDEN=1 writes it again.
TEST(MakeSampleBoardTest, TheWindowsZipsSampleIsTheToolsBoard) {
  // Found from this source file's own path: up two levels from tests/tools, then down into
  // packaging.
  const std::string zipSample =
      (std::filesystem::path(__FILE__).parent_path() / "../../packaging/windows/SAMPLE")
          .lexically_normal()
          .string();
  tools::TempTree tree;
  test_support::RunSetup make;
  make.Program = kTool;
  make.Arguments = {tree.Join("SAMPLE")};
  ASSERT_EQ(test_support::RunVisitlog(make).ExitStatus, 0);
  std::map<std::string, std::string> made = FilesUnder(tree.Join("SAMPLE"));
  // Two checks in one: the tool did write a store, and the comparison goes on without it. A store
  // in the shipped sample is then reported as not the tool's.
  ASSERT_EQ(made.erase("WC/DATA/VISITLOG.DAT"), 1u);

  const char* update = std::getenv("VISITLOG_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    // The old sample goes first, so that files the tool no longer writes do not stay behind. The
    // store was taken out of `made` above and is not written back.
    tools::RemoveTree(zipSample);
    for (const auto& [name, bytes] : made) {
      const std::string path = zipSample + "/" + name;
      tools::MakeDirectories(std::filesystem::path(path).parent_path().string());
      tools::WriteFileBytes(path, bytes);
    }
  }
  // Read after the update, so a run that rewrites the sample also checks what it wrote.
  std::map<std::string, std::string> shipped = FilesUnder(zipSample);
  // The list holds pointers so that the change reaches both maps; a list of maps would change
  // copies.
  for (auto* files : {&made, &shipped}) {
    for (auto& [name, bytes] : *files) {
      if (name.ends_with("/DOOR.SYS")) bytes = WithoutCallTimes(bytes);
    }
  }
  for (const auto& [name, bytes] : made) {
    auto found = shipped.find(name);
    // This must be an ASSERT, since the next line reads through `found`.
    ASSERT_NE(found, shipped.end())
        << name << " is missing from " << zipSample << " (VISITLOG_UPDATE_GOLDEN=1 writes it)";
    EXPECT_EQ(found->second, bytes) << name << " differs (VISITLOG_UPDATE_GOLDEN=1 rewrites it)";
  }
  // The loop above finds missing and differing files; only this one finds files the tool does not
  // make.
  for (const auto& [name, bytes] : shipped) {
    EXPECT_TRUE(made.count(name)) << name << " is not the tool's";
  }
}

// The board is still written under the host path given. The letter, passed here in lower case and
// expected in upper case, shows up in the paths inside MAKEWILD.DAT.
TEST(MakeSampleBoardTest, BoardByDriveLetterNamesItsDirectoriesOnThatDrive) {
  tools::TempTree tree;
  test_support::RunSetup make;
  make.Program = kTool;
  make.Arguments = {tree.Join("board"), "--drive", "w:"};
  test_support::RunResult made = test_support::RunVisitlog(make);
  ASSERT_EQ(made.ExitStatus, 0) << made.Err;
  EXPECT_NE(made.Out.find("drive W:"), std::string::npos) << made.Out;
  const std::string makewild = tools::ReadFileBytes(tree.Join("board") + "/WC/MAKEWILD.DAT");
  EXPECT_NE(makewild.find("W:\\WC\\DATA\\"), std::string::npos);

  // A run from a node finds the board by drive once the drive is mapped.
  test_support::RunSetup run;
  run.Arguments = {"TODAY", "-q"};
  run.Directory = tree.Join("board") + "/WC/NODES/NODE1";
  run.Environment["WCNODEID"] = "1";
  run.Environment["VISITLOG_DRIVE_W"] = tree.Join("board");
  test_support::RunResult result = test_support::RunVisitlog(run);
  EXPECT_EQ(result.Err, "");
  EXPECT_TRUE(tools::FileExists(tree.Join("board") + "/WC/DISPLAY/C0/TODAY.BBS"));
}

TEST(MakeSampleBoardTest, MadeAgainTheBoardHasNoEarlierBulletin) {
  tools::TempTree tree;
  test_support::RunSetup make;
  make.Program = kTool;
  make.Arguments = {tree.Join("board")};
  ASSERT_EQ(test_support::RunVisitlog(make).ExitStatus, 0);
  const std::string bulletin = tree.Join("board") + "/WC/DISPLAY/C0/TODAY.BBS";
  // Planted by hand, because the tool itself makes no bulletin; the second making has to remove
  // it.
  tools::WriteFileBytes(bulletin, "an earlier run's list\r\n");
  ASSERT_EQ(test_support::RunVisitlog(make).ExitStatus, 0);
  EXPECT_FALSE(tools::FileExists(bulletin));
}

// Made again while a node's run holds the store: a message and status 1,
// the store as the run has it; a board file that cannot be written is said
// the same way, never an abort.
TEST(MakeSampleBoardTest, AHeldStoreOrAnUnwritableFileIsAMessage) {
  tools::TempTree tree;
  test_support::RunSetup make;
  make.Program = kTool;
  make.Arguments = {tree.Join("board")};
  ASSERT_EQ(test_support::RunVisitlog(make).ExitStatus, 0);
  const std::string store = tree.Join("board") + "/WC/DATA/VISITLOG.DAT";
  // A text no tool would write, so finding it again below proves that the refused run left the
  // store alone.
  tools::WriteFileBytes(store, "the run's store");
  {
    const tools::ProgramCommand holder =
        tools::ParseProgramCommand(std::string(VISITLOG_BINARY_DIR) + "/hold_file");
    // A separate program holds the store, and only within this block, so the hold is over before
    // the store is read back.
    tools::FileHolder update(holder, store, "update");
    ASSERT_TRUE(update.Holds()) << update.Answer();
    const test_support::RunResult held = test_support::RunVisitlog(make);
    EXPECT_EQ(held.ExitStatus, 1) << held.Err;
    // An abort would show here as signal 6 with ExitStatus -1.
    EXPECT_EQ(held.Signal, 0);
    EXPECT_NE(held.Err.find("make_sample_board: cannot write the caller store (host path " + store +
                            ": "),
              std::string::npos)
        << held.Err;
    EXPECT_NE(held.Err.find("end the program that holds it"), std::string::npos) << held.Err;
  }
  EXPECT_EQ(tools::ReadFileBytes(store), "the run's store");

  const std::string users = tree.Join("board") + "/WC/DATA/ALLUSERS.DAT";
  std::filesystem::remove(users);
  // A directory under the file's name cannot be opened for writing even by root, whom a read-only
  // file would not stop.
  std::filesystem::create_directory(users);
  const test_support::RunResult blocked = test_support::RunVisitlog(make);
  EXPECT_EQ(blocked.ExitStatus, 1) << blocked.Err;
  EXPECT_EQ(blocked.Signal, 0);
  EXPECT_NE(blocked.Err.find("make_sample_board: cannot write "), std::string::npos) << blocked.Err;
  // The C++ runtime prints "terminate called" when an exception goes uncaught.
  EXPECT_EQ(blocked.Err.find("terminate"), std::string::npos) << blocked.Err;
}

// The cases are no directory at all, a node count too low and one too high, an unknown option, and
// a drive that is no letter or more than one.
TEST(MakeSampleBoardTest, RefusesAMissingDirectoryOrBadNodeCount) {
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{},
                                             {"x", "--nodes", "0"},
                                             {"x", "--nodes", "100"},
                                             {"--bogus"},
                                             {"x", "--drive", "7"},
                                             {"x", "--drive", "WX"}}) {
    test_support::RunSetup make;
    make.Program = kTool;
    make.Arguments = arguments;
    tools::TempTree tree;
    // Each case runs in a fresh directory, so a tool that wrongly accepted "x" would write its
    // board there and not into the test's own directory.
    make.Directory = tree.Path();
    test_support::RunResult result = test_support::RunVisitlog(make);
    // Bad usage ends with 2, apart from the 1 of a board that could not be written.
    EXPECT_EQ(result.ExitStatus, 2);
    EXPECT_NE(result.Err.find("usage: make_sample_board"), std::string::npos);
  }
}

}  // namespace
}  // namespace visitlog
