// Program commands of both node kinds, and other nodes holding a file
// through real hold_file processes: the pieces the Windows-under-Wine checks
// (scripts/checks/windows_nodes.sh) are built from, tried here with the
// Linux build's holder.
#include <gtest/gtest.h>

#include <string>

#include "file_holder.h"
#include "program_command.h"
#include "temp_tree.h"

namespace visitlog::tools {
namespace {

TEST(ProgramCommandTest, WordsAndKind) {
  struct Row {
    std::string Text;
    std::vector<std::string> Words;
    bool UnderWine;
  };
  const Row rows[] = {
      {"/opt/visitlog", {"/opt/visitlog"}, false},
      {"/usr/lib/wine/wine64 /opt/win/visitlog.exe",
       {"/usr/lib/wine/wine64", "/opt/win/visitlog.exe"},
       true},
      {"wine  /opt/w32/visitlog.exe", {"wine", "/opt/w32/visitlog.exe"}, true},
      {"/opt/winefish", {"/opt/winefish"}, false},
  };
  for (const Row& row : rows) {
    ProgramCommand command = ParseProgramCommand(row.Text);
    EXPECT_EQ(command.Words, row.Words) << row.Text;
    EXPECT_EQ(command.UnderWine, row.UnderWine) << row.Text;
  }
  EXPECT_EQ(MissingProgramFile(ParseProgramCommand("/bin/sh /no/such/file")), "/no/such/file");
  EXPECT_EQ(MissingProgramFile(ParseProgramCommand("/bin/sh -c")), "");
}

TEST(ProgramCommandTest, UnderWineOnlyTheWallClockIsFaked) {
  if (FaketimeLibraryPath().empty()) GTEST_SKIP() << "faketime is not installed";
  auto linux = FaketimeEnvironmentFor(ParseProgramCommand("/bin/true"), "@2026-12-22 14:34:00");
  EXPECT_EQ(linux["LD_PRELOAD"], FaketimeLibraryPath());
  EXPECT_EQ(linux.count("FAKETIME_DONT_FAKE_MONOTONIC"), 0u);
  auto wine = FaketimeEnvironmentFor(ParseProgramCommand("wine x.exe"), "@2026-12-22 14:34:00");
  EXPECT_EQ(wine["FAKETIME"], "@2026-12-22 14:34:00");
  EXPECT_EQ(wine["FAKETIME_DONT_FAKE_MONOTONIC"], "1");
  // Each Wine loader (32-bit and 64-bit) takes the library of its own word size.
  EXPECT_EQ(wine["LD_PRELOAD"], "/usr/$LIB/faketime/libfaketime.so.1");
}

// The share modes between real processes: what one holds, the next is
// refused or allowed, and a released file is free again.
TEST(FileHolderTest, HoldersMeetAsNodesDo) {
  const ProgramCommand holder =
      ParseProgramCommand(std::string(VISITLOG_BINARY_DIR) + "/hold_file");
  TempTree tree("file-holder");
  const std::string path = tree.Join("VISITLOG.DAT");
  WriteFileBytes(path, "twelve bytes");
  struct Row {
    const char* Held;
    const char* Tried;
    const char* Answer;
  };
  const Row rows[] = {
      {"update", "update", "refused 70"}, {"update", "reader", "refused 70"},
      {"update", "display", "held"},      {"reader", "reader", "held"},
      {"display", "update", "held"},      {"writer", "writer", "refused 70"},
  };
  for (const Row& row : rows) {
    FileHolder held(holder, path, row.Held);
    ASSERT_TRUE(held.Holds()) << row.Held << ": " << held.Answer();
    FileHolder tried(holder, path, row.Tried);
    EXPECT_EQ(tried.Answer(), row.Answer) << row.Held << " then " << row.Tried;
    tried.Release();
    held.Release();
    FileHolder after(holder, path, "update");
    EXPECT_TRUE(after.Holds()) << "after " << row.Held << ": " << after.Answer();
  }
  FileHolder missing(holder, tree.Join("NOSUCH.DAT"), "reader");
  EXPECT_EQ(missing.Answer(), "refused 53");
}

}  // namespace
}  // namespace visitlog::tools
