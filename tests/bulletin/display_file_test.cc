// The display file as a whole: header lines, caller lines and footer written
// from a caller store in a temporary board tree, compared byte for byte with
// the golden files in golden/. The goldens are an escaped text form of the
// file: one line of the golden per CR LF line of the display file, with
// every byte outside printable ASCII written \xNN (a backslash as \\), so a
// stray CR or LF would show as \x0d or \x0a. A run of four or more of the
// same escaped byte is written \xNN{count} (a "{" of the file as \x7b).
//
// VISITLOG_UPDATE_GOLDEN=1 rewrites the goldens from the program's output;
// read every changed line before committing one.
#include "bulletin/display_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/error_handling.h"
#include "base/file_names.h"
#include "board/calendar.h"
#include "bulletin/caller_lines.h"
#include "bulletin/statistics.h"
#include "console/progress.h"
#include "current_directory.h"
#include "platform/console.h"
#include "platform/timer.h"
#include "run/run_sequence.h"
#include "sample_board.h"
#include "store/caller_store.h"
#include "support/display_lines.h"
#include "temp_tree.h"
#include "viewer/bbs_render.h"

namespace visitlog {
namespace {

using tools::SampleRecord;

std::string Visible(const std::string& line) {
  std::string text;
  for (const viewer::BbsPiece& piece : viewer::ReadBbs(line)) {
    if (piece.Kind == viewer::BbsPieceKind::Text) text += piece.Text;
  }
  return text;
}

std::string Escaped(const std::string& bytes) {
  std::string out;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find("\r\n", start);
    bool complete = end != std::string::npos;
    if (!complete) end = bytes.size();
    for (size_t i = start; i < end; ++i) {
      unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c == '\\') {
        out += "\\\\";
      } else if (c >= 0x20 && c < 0x7f && c != '{') {
        out += static_cast<char>(c);
      } else {
        size_t run = 1;
        while (i + run < end && bytes[i + run] == bytes[i]) ++run;
        char hex[40];
        if (run >= 4) {
          std::snprintf(hex, sizeof hex, "\\x%02x{%zu}", c, run);
          i += run - 1;
        } else {
          std::snprintf(hex, sizeof hex, "\\x%02x", c);
        }
        out += hex;
      }
    }
    if (!complete) out += "\\<no line end>";
    out += "\n";
    start = complete ? end + 2 : end;
  }
  return out;
}

using test_support::SplitLines;

std::string GoldenPath(const std::string& name) {
  return (std::filesystem::path(__FILE__).parent_path() / "golden" / (name + ".txt")).string();
}

void ExpectGolden(const std::string& name, const std::string& bytes) {
  std::string escaped = Escaped(bytes);
  const char* update = std::getenv("VISITLOG_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    tools::WriteFileBytes(GoldenPath(name), escaped);
  }
  ASSERT_TRUE(tools::FileExists(GoldenPath(name))) << GoldenPath(name);
  EXPECT_EQ(escaped, tools::ReadFileBytes(GoldenPath(name))) << name;
}

constexpr int32_t kDayKey = 920315;  // Sunday, March 15, 1992

SampleRecord Caller(int node, int logon, int logoff, const std::string& name,
                    const std::string& from, int speed, int callCount) {
  SampleRecord r;
  r.Node = node;
  r.LogonTime = logon;
  r.LogoffTime = logoff;
  r.UserName = name;
  r.From = from;
  r.Speed = speed;
  r.CallCount = callCount;
  return r;
}

// A board tree whose node 1 work directory is the current directory while
// the test runs.
class DisplayFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    board_ = tools::BuildSampleBoard(tree_.Path(), tools::SampleBoardSetup{});
    inNode_.Enter(board_.NodeDir(1));
    ConsoleCaptureForTest(&console_, false);
    SetQuietMode(false);
    ResetRetryCounter();

    config_.BoardName = "Sample Board";
    config_.SysopName = "SAM SYSOP";
    config_.DataPath = ".\\..\\..\\DATA\\";
    config_.NodeNumber = 1;
    config_.BulletinDir = ".\\..\\..\\BULLETIN\\C0\\";
    config_.DisplayDir = ".\\..\\..\\DISPLAY\\C0\\";
    options_.DisplayName = "TODAY";
    now_.Hour = 14;
    now_.Minute = 30;
  }

  void TearDown() override {
    DisarmTimer();
    CloseAllFiles();
    ConsoleCaptureForTest(nullptr, false);
    inNode_.Leave();
  }

  std::string DisplayPath() const {
    return (options_.UseBulletinDir ? board_.BulletinDir(0) : board_.DisplayDir(0)) + "/" +
           options_.DisplayName + ".BBS";
  }

  // One pass of the bulletin writer over a store of `records`; returns the file.
  std::string WriteBulletin(const std::vector<SampleRecord>& records) {
    tools::WriteFileBytes(board_.StorePath(), tools::StoreBytes(kDayKey, records));
    CallerStore store;
    OpenStoreForUpdate(kDayKey, config_, names_, &store);
    EXPECT_EQ(store.RunCount, static_cast<int32_t>(records.size()));
    DisplayFile display;
    BeginDisplay(options_, config_, &store, &display);
    WriteDisplayHeader(config_, BuildCalendarDate(1992, 3, 15), &display);
    EXPECT_EQ(display.LineCount, 4);
    totals_ = ListCallers(store.RunCount, options_, config_, exclusions_, &store, &display);
    WriteStatistics(totals_, options_, now_, names_, &store, &display);
    EXPECT_FALSE(display.Handle.IsOpen());
    EXPECT_FALSE(store.ReadHandle.IsOpen());
    lineCount_ = display.LineCount;
    std::string bytes = tools::ReadFileBytes(DisplayPath());
    EXPECT_EQ(static_cast<int>(SplitLines(bytes).size()), lineCount_);
    return bytes;
  }

  void Exclude(const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
      std::string padded = entry;
      padded.resize(kExclusionEntryWidth, ' ');
      exclusions_.Entries[static_cast<size_t>(exclusions_.Count++)] = padded;
    }
  }

  tools::TempTree tree_;
  tools::SampleBoard board_;
  tools::CurrentDirectory inNode_;
  std::string console_;
  FileNames names_ = LoadFileNames();
  BbsConfig config_;
  RunOptions options_;
  ExclusionList exclusions_;
  LocalDateTime now_;
  ListingTotals totals_;
  int lineCount_ = 0;
};

TEST(TitleLineTest, RulesAroundTheTitle) {
  struct Case {
    std::string BoardName;
    int Left;
    int Right;
  };
  const Case cases[] = {
      {"Fourteen Chars", 22, 23},   // L = 32
      {"Fifteen Chars!!", 22, 22},  // L = 33
      {"", 29, 30},
      {"A board name of thirty chars..", 14, 15},
  };
  for (const Case& c : cases) {
    std::string expected = "@CLS@@1A@\xda" + std::string(static_cast<size_t>(c.Left), '\xc4') +
                           "@2F@ " + c.BoardName + ": Todays callers @1A@" +
                           std::string(static_cast<size_t>(c.Right), '\xc4') + "\xbf@07@";
    std::string line = TitleLine(c.BoardName);
    EXPECT_EQ(line, expected) << c.BoardName;
    EXPECT_EQ(Visible(line).size(), 79u) << c.BoardName;
  }
}

TEST(BannerLineTest, DateAtTheRightOfTheFrame) {
  std::string line = BannerLine("Sunday, March 15, 1992");
  EXPECT_EQ(line, "@1A@\xb3 @1F@VISITLOG version 3.36" + std::string(32, ' ') +
                      "Sunday, March 15, 1992 @1A@\xb3@07@");
  EXPECT_EQ(Visible(line).size(), 79u);
  EXPECT_EQ(Visible(BannerLine("Wednesday, September 30, 2026")).size(), 79u);
}

TEST_F(DisplayFileTest, EmptyStoreInTheDisplayDirectory) {
  std::string bytes = WriteBulletin({});
  ExpectGolden("empty_display", bytes);
  std::vector<std::string> lines = SplitLines(bytes);
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines[23], "@PAUSE@@CLS@");
  EXPECT_EQ(totals_.Calls, 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Visible(lines[static_cast<size_t>(i)]).size(), 79u) << i;
}

TEST_F(DisplayFileTest, ThreeCallersInTheBulletinDirectory) {
  options_.UseBulletinDir = true;
  options_.IncludeLocal = true;
  std::string bytes = WriteBulletin({
      Caller(1, 905, 932, "Alice Archer", "Boston, MA", 2400, 5),
      Caller(2, 1402, 1431, "John Doe", "Springfield, IL", 14400, 12),
      Caller(3, 1415, 1416, "Lou Local", "At the console", 0, 1),
  });
  ExpectGolden("three_callers_bulletin", bytes);
  EXPECT_EQ(totals_.Calls, 3);
  EXPECT_EQ(totals_.Minutes, 27 + 29 + 1);
  EXPECT_FALSE(tools::FileExists(board_.DisplayDir(0) + "/TODAY.BBS"));
}

TEST_F(DisplayFileTest, RestrictedToTheNodeWithMoreThanTwentyLines) {
  options_.RestrictToNode = true;
  std::vector<SampleRecord> records;
  for (int i = 0; i < 30; ++i) {
    int logon = 800 + i * 30 / 60 * 100 + i * 30 % 60;
    records.push_back(Caller(i % 3 == 2 ? 2 : 1, logon, logon + 10 + i % 10,
                             "Caller " + std::to_string(i + 1), "Town " + std::to_string(i + 1),
                             9600, 2 + i));
  }
  std::string bytes = WriteBulletin(records);
  ExpectGolden("restrict_many_lines", bytes);
  EXPECT_EQ(totals_.Calls, 20);
  EXPECT_EQ(lineCount_, 4 + 20 + 4) << "no filler lines";
  EXPECT_FALSE(totals_.NodesSeen[2]) << "a record of another node marks no node";
  EXPECT_TRUE(totals_.NodesSeen[1]);
}

TEST_F(DisplayFileTest, EveryFilterAndEveryColourBand) {
  options_.PostDroppedCarrier = true;
  Exclude({"U:TROUBLE MAKER", "P:BANNED", "N:7", "X:JOHN DOE"});
  SampleRecord dropped = Caller(1, 2350, 10, "Night Owl", "Nowhere", 14400, 30);
  dropped.Dropped = true;
  SampleRecord noEc = Caller(2, 1000, 1030, "Slow Modem", "Backwoods", 1199, 0);
  noEc.EcFlag = 'N';
  SampleRecord banned = Caller(1, 1000, 1010, "Tagged User", "Tagtown", 2400, 4);
  banned.UserTag = "banned";
  SampleRecord blankEc = Caller(3, 1100, 1500, "Four Hours", "Longview", 2399, 1);
  blankEc.EcFlag = ' ';
  std::string bytes = WriteBulletin({
      dropped,
      noEc,
      Caller(1, 900, 901, "sAm SySoP", "Home", 14400, 500),          // sysop, any case
      Caller(2, 930, 945, "Local Larry", "Console", 0, 3),           // local log-on
      Caller(3, 1000, 1005, "trouble maker", "Anywhere", 2400, 8),   // U: entry
      banned,                                                        // P: entry
      Caller(7, 1000, 1005, "Node Seven", "Seventh", 9600, 9),       // N: entry
      blankEc,                                                       // 240 minutes: listed
      Caller(4, 1100, 1501, "Too Long", "Forever", 9600, 10),        // 241: left out
      Caller(5, 1430, 1420, "Back In Time", "Yesterday", 9600, 11),  // nearly a day: left out
      Caller(6, 1200, 1215, "Edge Twelve", "Band 1200", 1200, 2),
      Caller(6, 1300, 1315, "Edge Ninety", "Band 9599", 9599, 2),
      Caller(6, 1316, 1330, "Edge Ninety Six", "Band 9600", 9600, 2),
      Caller(6, 1331, 1345, "Edge Fourteen", "Band 14399", 14399, 2),
      Caller(300, 1346, 1350, "@CLS@Joe", "@PAUSE@", 28800, 2),
  });
  ExpectGolden("every_filter_and_band", bytes);
  EXPECT_EQ(totals_.Calls, 8);
  EXPECT_EQ(totals_.Minutes, 20 + 30 + 240 + 15 + 15 + 14 + 14 + 4);
  std::vector<int> seen;
  for (int node = 1; node <= 250; ++node) {
    if (totals_.NodesSeen[static_cast<size_t>(node)]) seen.push_back(node);
  }
  // 4 and 5 are seen though their calls are not listed; 300 lies outside 1 to 250.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  // The caller's "@CLS@" and "@PAUSE@" are not codes: the file clears the
  // screen only in its first and last lines and pauses only in the last.
  int clears = 0;
  int pauses = 0;
  for (const viewer::BbsPiece& piece : viewer::ReadBbs(bytes)) {
    clears += piece.Kind == viewer::BbsPieceKind::ClearScreen;
    pauses += piece.Kind == viewer::BbsPieceKind::Pause;
  }
  EXPECT_EQ(clears, 2);
  EXPECT_EQ(pauses, 1);
  std::vector<std::string> lines = SplitLines(bytes);
  for (size_t i = 4; i < lines.size() && !lines[i].empty(); ++i) {
    EXPECT_EQ(Visible(lines[i]).size(), 77u) << i;
  }
}

TEST_F(DisplayFileTest, CreatedAnewOverALongerFile) {
  tools::WriteFileBytes(DisplayPath(), std::string(100000, 'x'));
  std::string bytes = WriteBulletin({});
  EXPECT_EQ(bytes.find('x'), std::string::npos);
  EXPECT_EQ(SplitLines(bytes).size(), 24u);
}

TEST_F(DisplayFileTest, LongListsAreWrittenWhole) {
  // Enough lines to pass the size at which pending lines are written out.
  std::vector<SampleRecord> records;
  for (int i = 0; i < 1500; ++i) {
    records.push_back(Caller(1 + i % 250, 1000, 1000 + i % 60, "Caller " + std::to_string(i),
                             "Town", 14400, 2 + i));
  }
  std::string bytes = WriteBulletin(records);
  std::vector<std::string> lines = SplitLines(bytes);
  ASSERT_EQ(lines.size(), 4u + 1500u + 3u + 1u);
  for (size_t i = 4; i < 4 + 1500; ++i) {
    EXPECT_EQ(Visible(lines[i]).size(), 77u) << i;
    EXPECT_NE(lines[i].find("Caller " + std::to_string(i - 4) + " "), std::string::npos) << i;
  }
  EXPECT_EQ(ActiveNodes(totals_, false), 250);
}

// The abort (the timer event) may end the run between two records: the file
// then holds every line written before it.
TEST_F(DisplayFileTest, AnAbortLeavesTheFileAsFarAsItWasWritten) {
  tools::WriteFileBytes(
      board_.StorePath(),
      tools::StoreBytes(kDayKey, {Caller(1, 1000, 1010, "First", "A", 9600, 5),
                                  Caller(1, 1100, 1110, "Second", "B", 9600, 6)}));
  CallerStore store;
  OpenStoreForUpdate(kDayKey, config_, names_, &store);
  DisplayFile display;
  BeginDisplay(options_, config_, &store, &display);
  WriteDisplayHeader(config_, BuildCalendarDate(1992, 3, 15), &display);
  ArmTimer([] { throw RunEnded{}; });
  // The event is first due one second after it is armed.
  while (!TimerDue()) SleepSeconds(0.01);
  EXPECT_THROW(ListCallers(store.RunCount, options_, config_, exclusions_, &store, &display),
               RunEnded);
  DisarmTimer();
  CloseAllFiles();
  std::vector<std::string> lines = SplitLines(tools::ReadFileBytes(DisplayPath()));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_NE(lines[4].find("First"), std::string::npos);
}

}  // namespace
}  // namespace visitlog
