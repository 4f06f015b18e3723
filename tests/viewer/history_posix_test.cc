// bbsview --history as a sysop runs it: the real program on a real board
// tree, the board's archive found as the door finds its store, the clock
// fixed by faketime.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sample_board.h"
#include "sample_history.h"
#include "support/run_binary.h"
#include "temp_tree.h"

namespace visitlog::viewer {
namespace {

using test_support::RunResult;
using test_support::RunSetup;
using test_support::RunVisitlog;
using tools::ReadFileBytes;
using tools::SampleRecord;
using tools::TempTree;
using tools::WriteFileBytes;

// Noon on the last day of the sample month.
constexpr char kNow[] = "@2026-12-31 12:00:00";

// Gives each test a fresh sample board with a December archive in its data directory, and runs the
// program against it. The tests choose the working directory, because that is how the program
// finds the board when no directory is given on the command line.
class HistoryProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip leaves SetUp at once and the test body does not run. Without a fixed clock the
    // default range, which ends today, would miss the sample month.
    if (test_support::FaketimeLibrary().empty()) GTEST_SKIP() << "faketime is not installed";
    board_ = tools::BuildSampleBoard(tree_.Path(), tools::SampleBoardSetup{});
    tools::WriteSampleArchive(board_.DataDir + "/ARCHIVE", tools::SampleMonth(2026, 12));
  }

  RunResult Run(std::vector<std::string> arguments, const std::string& directory,
                std::optional<std::string> archive = std::nullopt) {
    RunSetup setup;
    setup.Program = std::string(VISITLOG_BINARY_DIR) + "/bbsview";
    setup.Directory = directory;
    setup.Arguments = std::move(arguments);
    setup.FakeTime = kNow;
    // With no value given, the tests expect the program to use the board's own ARCHIVE directory.
    setup.Environment["VISITLOG_ARCHIVE"] = archive;
    return RunVisitlog(setup);
  }

  // The CSV's row for a day ("" when none).
  static std::string DayRow(const std::string& csv, const std::string& date) {
    // Searching from the preceding line break ties the match to the start of a row, and the comma
    // after the date closes the key. The result leaves out both line breaks: with one at 10 and
    // the next at 40, it takes the 29 characters from 11 to 39.
    const size_t at = csv.find("\nday," + date + ",");
    if (at == std::string::npos) return "";
    return csv.substr(at + 1, csv.find('\n', at + 1) - at - 1);
  }

  TempTree tree_{"history"};
  tools::SampleBoard board_;
};

// From a node's work directory: the board's name, its archive beside the
// store, today's calls from the store itself (each once, though an archive
// of today holds all but the last of them too), the 30 days up to today.
TEST_F(HistoryProgramTest, FindsTheBoardsArchiveAsTheDoorFindsItsStore) {
  // This call is in the store but not in the archive, so its caller row further down can only come
  // from the store.
  SampleRecord late;
  late.UserName = "Eve Late";
  late.LogonTime = 1100;
  late.LogoffTime = 1130;
  std::vector<SampleRecord> today = tools::SampleMonth(2026, 12).back().Records;
  today.push_back(late);
  WriteFileBytes(board_.StorePath(), tools::StoreBytes(261231, today));

  RunResult csv = Run({"--history", "--csv"}, board_.NodeDir(1));
  ASSERT_EQ(csv.ExitStatus, 0) << csv.Err;
  EXPECT_EQ(csv.Err, "");
  // The first row must follow the header directly, which fixes the start of the default range: 30
  // days ending on the 31st begin on the 2nd.
  EXPECT_EQ(csv.Out.rfind("Section,Key,Calls,Minutes,AverageMinutes,DroppedCarriers,"
                          "DistinctCallers\nday,2026-12-02,",
                          0),
            0u)
      << csv.Out;
  // The archive does hold the 1st, so an empty result here comes from the range and not from a
  // missing file.
  EXPECT_EQ(DayRow(csv.Out, "2026-12-01"), "");
  // A day that was not kept still has its row, with the figures left empty rather than zero.
  EXPECT_EQ(DayRow(csv.Out, "2026-12-13"), "day,2026-12-13,,,,,");
  // Counting the archive's copy of today as well would nearly double this figure.
  const size_t todayCalls = today.size();
  EXPECT_EQ(
      DayRow(csv.Out, "2026-12-31").rfind("day,2026-12-31," + std::to_string(todayCalls) + ",", 0),
      0u)
      << DayRow(csv.Out, "2026-12-31");
  EXPECT_NE(csv.Out.find("\ntotal,2026-12-02/2026-12-31,"), std::string::npos);
  EXPECT_NE(csv.Out.find("\ncaller,Eve Late,1,30,30.0,0,1\n"), std::string::npos);

  // Another node's directory must lead to the same board.
  RunResult page = Run({"--history", "--text"}, board_.NodeDir(2));
  ASSERT_EQ(page.ExitStatus, 0) << page.Err;
  EXPECT_NE(page.Out.find(" Calls of The Sample Board "), std::string::npos) << page.Out;
  EXPECT_NE(page.Out.find("2026-12-02 to 2026-12-31: 30 days, 29 kept"), std::string::npos);
  EXPECT_NE(page.Out.find(" Sun 2026-12-13   not kept\n"), std::string::npos);
  EXPECT_NE(page.Out.find("\u2588"), std::string::npos);
  EXPECT_EQ(page.Out.find('@'), std::string::npos) << "no board code left in the text";
}

// VISITLOG_ARCHIVE names another directory, or "off" leaves only the store.
TEST_F(HistoryProgramTest, TheArchiveSetting) {
  const std::string elsewhere = tree_.Join("KEPT");
  // Only the first day of the month is put here, so the 1st and the 2nd show which of the two
  // directories was read.
  tools::WriteSampleArchive(elsewhere, {tools::SampleMonth(2026, 12)[0]});
  RunResult other =
      Run({"--history", "--csv", "--from", "2026-12-01"}, board_.NodeDir(1), elsewhere);
  ASSERT_EQ(other.ExitStatus, 0) << other.Err;
  EXPECT_NE(DayRow(other.Out, "2026-12-01"), "day,2026-12-01,,,,,");
  EXPECT_EQ(DayRow(other.Out, "2026-12-02"), "day,2026-12-02,,,,,") << "the board's ARCHIVE unread";

  // The store's single call is a default record, whose own times give the 29 minutes expected in
  // the total below.
  WriteFileBytes(board_.StorePath(), tools::StoreBytes(261231, {SampleRecord{}}));
  RunResult off = Run({"--history", "--json"}, board_.NodeDir(1), "Off");  // in any case
  ASSERT_EQ(off.ExitStatus, 0) << off.Err;
  // Leaving out the archive is told on the error stream but is no failure: the status stays 0 and
  // the output is still complete JSON.
  EXPECT_NE(off.Err.find("VISITLOG_ARCHIVE is off"), std::string::npos) << off.Err;
  // The range keeps its 30 days, with only the store's day recorded.
  EXPECT_NE(off.Out.find("\"Days\": 30, \"RecordedDays\": 1,"), std::string::npos) << off.Out;
  EXPECT_NE(off.Out.find("\"Total\": {\"Calls\": 1, \"Minutes\": 29,"), std::string::npos);
}

// A directory and a range given; -o's suffix chooses the form.
TEST_F(HistoryProgramTest, AGivenDirectoryAndRangeIntoFilesOfEachForm) {
  const std::string archive = board_.DataDir + "/ARCHIVE";
  const std::vector<std::string> range = {"--history",  archive, "--from",
                                          "2026-12-10", "--to",  "2026-12-12"};
  // No form option is passed, so the suffix alone decides, and nothing may reach standard output.
  for (const char* name : {"h.html", "h.csv", "h.json", "h.txt", "h.ans"}) {
    std::vector<std::string> arguments = range;
    arguments.push_back("-o");
    arguments.push_back(tree_.Join(name));
    RunResult run = Run(arguments, tree_.Path());
    ASSERT_EQ(run.ExitStatus, 0) << name << ": " << run.Err;
    EXPECT_EQ(run.Out, "") << name;
  }
  EXPECT_EQ(ReadFileBytes(tree_.Join("h.html")).rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(ReadFileBytes(tree_.Join("h.html")).find("data-key=\"2026-12-11\""), std::string::npos);
  const std::string csv = ReadFileBytes(tree_.Join("h.csv"));
  // Both ends of the range are included: the 10th and the 12th have rows, while the 9th and the
  // 13th, just outside, have none.
  EXPECT_EQ(DayRow(csv, "2026-12-09"), "");
  EXPECT_NE(DayRow(csv, "2026-12-10"), "");
  EXPECT_NE(DayRow(csv, "2026-12-12"), "");
  EXPECT_EQ(DayRow(csv, "2026-12-13"), "");
  EXPECT_EQ(ReadFileBytes(tree_.Join("h.json"))
                .rfind("{\n  \"From\": \"2026-12-10\", \"To\": \"2026-12-12\"", 0),
            0u);
  EXPECT_NE(ReadFileBytes(tree_.Join("h.txt")).find(" Thu 2026-12-10 "), std::string::npos);
  // The .ans form carries escape sequences and single-byte blocks, unlike the text page, whose
  // blocks are Unicode characters.
  EXPECT_NE(ReadFileBytes(tree_.Join("h.ans")).find("\x1b["), std::string::npos);
  EXPECT_NE(ReadFileBytes(tree_.Join("h.ans")).find('\xdb'), std::string::npos)
      << "code page 437 blocks";
}

TEST_F(HistoryProgramTest, RefusesWhatItCannotDo) {
  const std::string archive = board_.DataDir + "/ARCHIVE";
  // Status 2 stands for a command line that cannot be accepted as written, and 1 for a proper
  // request that fails on what is found, such as a directory that cannot be read.
  const struct {
    std::vector<std::string> Arguments;
    int Status;
    const char* Says;
  } cases[] = {
      {{"--history", archive, "--from", "2026-12-32"}, 2, "\"2026-12-32\" is no date"},
      {{"--history", archive, "--to", "31.12.2026"}, 2, "give it as YYYY-MM-DD"},
      {{"--history", archive, "--from", "2026-12-20", "--to", "2026-12-10"},
       2,
       "--from 2026-12-20 is after --to 2026-12-10"},
      {{"--history", archive, "--from", "1900-01-01"}, 2, "less than 100 years"},
      {{"--history", archive, "--from"}, 2, "--from needs a date"},
      {{"--history", "--store", archive}, 2, "one at a time"},
      {{"--history", archive, "--table"}, 2, "the history is a page"},
      {{"--store", "X.DAT", "--from", "2026-12-01"}, 2, "--from and --to choose the days"},
      {{"--history", tree_.Join("NOWHERE")}, 1, "cannot read the archive directory"},
      {{"--history"}, 1, "start bbsview --history in a node's work directory"},
  };
  for (const auto& c : cases) {
    // The last case depends on this directory: with no archive named, the program has to find a
    // board from where it is started, and here it cannot.
    RunResult run = Run(c.Arguments, tree_.Path());  // not a node's directory
    EXPECT_EQ(run.ExitStatus, c.Status) << c.Says << ": " << run.Err;
    EXPECT_NE(run.Err.find(c.Says), std::string::npos) << run.Err;
  }
}

// -o naming a file the history reads (the store, a day of the archive, in
// any case, there or not yet) is refused and the file left as it was.
TEST_F(HistoryProgramTest, RefusesToWriteOverWhatItReads) {
  const std::string archive = board_.DataDir + "/ARCHIVE";
  const std::string store = tools::StoreBytes(261231, tools::SampleMonth(2026, 12).back().Records);
  WriteFileBytes(board_.StorePath(), store);
  // Taken before any run, so that the comparison at the end covers all the refused writes
  // together.
  const std::string day = ReadFileBytes(archive + "/VL261220.DAT");
  // The store case names no archive and must start in a node's directory, since that is how the
  // program learns which store it reads. The lower-case name must be refused even where the file
  // system treats it as a different file, and the November day although no such file exists.
  const struct {
    std::vector<std::string> Arguments;
    std::string Directory;
    const char* Says;
  } cases[] = {
      {{"--history", archive, "--csv", "-o", archive + "/VL261220.DAT"},
       tree_.Path(),
       "names a day of the archive"},
      {{"--history", archive, "-o", archive + "/vl261220.dat"},
       tree_.Path(),
       "names a day of the archive"},
      {{"--history", archive, "--json", "-o", archive + "/VL261101.DAT"},
       tree_.Path(),
       "names a day of the archive"},
      {{"--history", "--csv", "-o", board_.StorePath()},
       board_.NodeDir(1),
       "names the caller store the history reads"},
  };
  for (const auto& c : cases) {
    RunResult run = Run(c.Arguments, c.Directory);
    EXPECT_EQ(run.ExitStatus, 1) << c.Says << ": " << run.Err;
    EXPECT_NE(run.Err.find(c.Says), std::string::npos) << run.Err;
  }
  EXPECT_EQ(ReadFileBytes(archive + "/VL261220.DAT"), day);
  // A refusal must come before the output is opened, or an empty file would be left behind under a
  // day's name.
  EXPECT_FALSE(tools::FileExists(archive + "/VL261101.DAT"));
  EXPECT_EQ(ReadFileBytes(board_.StorePath()), store);
  // The refusal goes by the file's name and not its directory: a file beside the days that is not
  // named like one may be written.
  RunResult beside =
      Run({"--history", archive, "--csv", "-o", archive + "/calls.csv"}, tree_.Path());
  EXPECT_EQ(beside.ExitStatus, 0) << beside.Err;
}

}  // namespace
}  // namespace visitlog::viewer
