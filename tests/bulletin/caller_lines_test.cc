// The pieces of a caller line, the speed bands, durations and the exclusion
// test, each checked against texts written out here by hand.
#include "bulletin/caller_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/sample_caller.h"
#include "viewer/bbs_render.h"

namespace visitlog {
namespace {

// The visible text of a display line: the board's codes left out.
std::string Visible(const std::string& line) {
  std::string text;
  for (const viewer::BbsPiece& piece : viewer::ReadBbs(line)) {
    if (piece.Kind == viewer::BbsPieceKind::Text) text += piece.Text;
  }
  return text;
}

using test_support::SampleCallerRecord;

TEST(NumberTextTest, Table) {
  struct Case {
    int16_t Value;
    int16_t Width;
    const char* Expected;
  };
  const Case cases[] = {
      {7, 3, "  7"},        {14400, 5, "14400"}, {1435, 2, "35"}, {-40, 3, " 40"},
      {0, 2, " 0"},         {5, 1, "5"},         {99, 2, "99"},   {100, 2, "00"},
      {-32768, 5, "32768"}, {-32768, 3, "768"},  {12, 0, ""},     {240, 3, "240"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberText(c.Value, c.Width), c.Expected) << c.Value << "," << c.Width;
  }
}

// The listing compares every caller's name with this key.
TEST(SysopKeyTest, UpperCasedAndHeldAtTheNameWidth) {
  struct Case {
    const char* Name;
    std::string Expected;
  };
  const Case cases[] = {
      {"Sam Sysop", "SAM SYSOP" + std::string(16, ' ')},
      {"SAM SYSOP", "SAM SYSOP" + std::string(16, ' ')},
      {" ", std::string(25, ' ')},
      {"abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXY"},
      // Only a to z change: an accented code page 437 letter stays as it is.
      {"j\x81rgen", "J\x81RGEN" + std::string(19, ' ')},
  };
  for (const Case& c : cases) EXPECT_EQ(SysopKey(c.Name), c.Expected) << c.Name;
}

TEST(SpeedColourTest, EveryBandEdge) {
  struct Case {
    int16_t Speed;
    const char* Colour;
  };
  const Case cases[] = {
      {-1, "@03@"},    {0, "@03@"},     {1199, "@03@"},  {1200, "@07@"},
      {2399, "@07@"},  {2400, "@0E@"},  {9599, "@0E@"},  {9600, "@0B@"},
      {14399, "@0B@"}, {14400, "@0F@"}, {32767, "@0F@"}, {-32768, "@03@"},
  };
  for (const Case& c : cases) EXPECT_EQ(SpeedColour(c.Speed), c.Colour) << c.Speed;
}

TEST(CallDurationTest, Table) {
  struct Case {
    int16_t Logon;
    int16_t Logoff;
    int16_t Minutes;
  };
  const Case cases[] = {
      {1402, 1431, 29},
      {2350, 10, 20},
      {1000, 1400, 240},
      {1000, 1401, 241},
      {905, 1005, 60},
      {0, 0, 0},
      {2359, 0, 1},
      {1459, 1500, 1},
      // A log-off earlier in the same hour: a call across midnight of nearly a day.
      {1430, 1420, 1430},
      {1401, 1400, 1439},
      {1459, 1400, 1381},
      // Times that are not a time of day (a damaged record) never give a
      // listed length, however far apart they are (no 16-bit wrap).
      {2359, -5000, 1440},
      {-32768, 32767, 1440},
      {32767, -32768, 1440},
      {-1, 100, 1440},
      {1200, 1299, 1440},
      {1275, 1300, 1440},
      {2400, 2410, 1440},
      {9959, 9959, 1440},
      {0, 2359, 1439},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CallDuration(c.Logon, c.Logoff), c.Minutes) << c.Logon << "-" << c.Logoff;
  }
}

TEST(CallerLineTest, WholeLines) {
  struct Case {
    const char* Label;
    CallerRecord Record;
    int16_t Duration;
    bool PostDropped;
    std::string Expected;
  };
  std::vector<Case> cases;
  cases.push_back({"typical", SampleCallerRecord(), 29, false,
                   "  @07@14:02 14:31 @03@ 29  @0E@John Doe             @0A@Springfield, IL     "
                   "@0F@14400/EC@0A@   12 @0B@  1"});
  {
    CallerRecord r = SampleCallerRecord();
    r.LogonTime = 905;
    r.LogoffTime = 0;
    r.Speed = 2400;
    r.EcFlag = 'N';
    r.CallCount = 2;
    r.Node = 250;
    cases.push_back({"single-digit hours, no EC, call 2", r, 5, false,
                     "  @07@ 9:05  0:00 @03@  5  @0E@John Doe             @0A@Springfield, IL     "
                     "@0E@ 2400   @0A@    2 @0B@250"});
  }
  {
    CallerRecord r = SampleCallerRecord();
    r.LogonTime = 2350;
    r.LogoffTime = 10;
    r.Speed = 0;
    r.EcFlag = ' ';
    r.CallCount = 1;
    r.CarrierFlag = 255;
    cases.push_back({"across midnight, local, new, dropped with -p", r, 20, true,
                     "  @07@23:50  0:10 @03@ 20  @0E@John Doe             @0C@\xae"
                     "DROPPED CARRIER\xaf   @03@LOCAL/EC@0C@  NEW @0B@  1"});
    cases.push_back({"dropped without -p shows the town", r, 20, false,
                     "  @07@23:50  0:10 @03@ 20  @0E@John Doe             @0A@Springfield, IL     "
                     "@03@LOCAL/EC@0C@  NEW @0B@  1"});
  }
  {
    CallerRecord r = SampleCallerRecord();
    r.UserName = "Bartholomew Q. Longname-Smythe";
    r.From = "Llanfairpwllgwyngyll, Wales";
    r.Speed = 9600;
    r.CallCount = 0;
    r.Node = 12;
    cases.push_back({"long texts cut, call 0 is new", r, 240, false,
                     "  @07@14:02 14:31 @03@240  @0E@Bartholomew Q. Longn @0A@Llanfairpwllgwyngyl "
                     "@0B@ 9600/EC@0C@  NEW @0B@ 12"});
  }
  {
    CallerRecord r = SampleCallerRecord();
    r.CarrierFlag = 0;
    r.Speed = 1200;
    cases.push_back({"not dropped with -p shows the town", r, 29, true,
                     "  @07@14:02 14:31 @03@ 29  @0E@John Doe             @0A@Springfield, IL     "
                     "@07@ 1200/EC@0A@   12 @0B@  1"});
  }
  for (const Case& c : cases) {
    std::string line = CallerLine(c.Record, c.Duration, c.PostDropped);
    EXPECT_EQ(line, c.Expected) << c.Label;
    EXPECT_EQ(Visible(line).size(), 77u) << c.Label;
    EXPECT_NE(line.back(), ' ') << c.Label;
  }
}

// The time columns of any stored time, a time of day or not: the hour's
// NumberText of width 2, ":", and the time's own NumberText of width 2 with
// a blank before the digit made "0".
TEST(CallerLineTest, TimeColumnsOfAnyStoredTime) {
  for (int16_t time : {0, 5, 59, 100, 905, 1475, 2359, 9959, 12345, 32767, -5, -905, -32768}) {
    CallerRecord r = SampleCallerRecord();
    r.LogonTime = time;
    r.LogoffTime = time;
    std::string minute = NumberText(time, 2);
    if (minute[0] == ' ') minute[0] = '0';
    const std::string shown = NumberText(static_cast<int16_t>(time / 100), 2) + ":" + minute;
    const std::string line = CallerLine(r, 29, false);
    EXPECT_EQ(line.substr(6, 11), shown + " " + shown) << time;
  }
}

// Every byte value in a name and a town: control bytes (below 32, and 127)
// show as byte 250, "@" as byte 224, every other byte as itself; one byte
// for one, so the line keeps its 77 columns.
TEST(CallerLineTest, EveryByteOfACallerTextIsShownAsOneSafeByte) {
  const std::string before = "  @07@14:02 14:31 @03@ 29  @0E@";
  for (int b = 0; b < 256; ++b) {
    CallerRecord r = SampleCallerRecord();
    r.UserName = std::string("A") + static_cast<char>(b) + "B";
    r.From = std::string(1, static_cast<char>(b));
    const std::string line = CallerLine(r, 29, false);
    char shown = static_cast<char>(b);
    if (b < 32 || b == 127) shown = '\xfa';
    if (b == '@') shown = '\xe0';
    ASSERT_EQ(line.substr(0, before.size() + 3), before + "A" + shown + "B") << b;
    const size_t from = line.find(" @0A@");
    ASSERT_NE(from, std::string::npos) << b;
    EXPECT_EQ(line[from + 5], shown) << b;
    EXPECT_EQ(Visible(line).size(), 77u) << b;
  }
}

// The same for texts of the stored widths (25 and 30 characters, as the
// store gives them), with each byte value at each shown column of the name
// and the town: a byte that must change is found wherever it stands.
TEST(CallerLineTest, EveryByteAtEveryColumnOfStoredTextsIsShownSafely) {
  const size_t nameAt = std::string("  @07@14:02 14:31 @03@ 29  @0E@").size();
  for (int b = 0; b < 256; ++b) {
    char shown = static_cast<char>(b);
    if (b < 32 || b == 127) shown = '\xfa';
    if (b == '@') shown = '\xe0';
    for (size_t column = 0; column < 20; ++column) {
      CallerRecord r = SampleCallerRecord();
      r.UserName = std::string(25, 'n');
      r.From = std::string(30, 'f');
      r.UserName[column] = static_cast<char>(b);
      if (column < 19) r.From[column] = static_cast<char>(b);
      const std::string line = CallerLine(r, 29, false);
      std::string name(20, 'n');
      name[column] = shown;
      ASSERT_EQ(line.substr(nameAt, 20), name) << b << " at " << column;
      std::string from(19, 'f');
      if (column < 19) from[column] = shown;
      ASSERT_EQ(line.substr(nameAt + 20 + 5, 19), from) << b << " at " << column;
    }
  }
}

TEST(CallerLineTest, CallerTextsFormNoBoardCode) {
  CallerRecord r = SampleCallerRecord();
  r.UserName = "@CLS@Joe";
  r.From = "@PAUSE@";
  std::string line = CallerLine(r, 29, false);
  // Byte 224 (a small alpha) stands for every "@" of the caller's texts.
  EXPECT_EQ(line,
            "  @07@14:02 14:31 @03@ 29  @0E@\xe0"
            "CLS\xe0"
            "Joe             @0A@\xe0"
            "PAUSE\xe0"
            "             @0F@14400/EC@0A@   12 @0B@  1");
  for (const viewer::BbsPiece& piece : viewer::ReadBbs(line)) {
    EXPECT_TRUE(piece.Kind == viewer::BbsPieceKind::Text ||
                piece.Kind == viewer::BbsPieceKind::Colour)
        << static_cast<int>(piece.Kind);
  }
  EXPECT_EQ(Visible(line).size(), 77u);
  // A colour code spelt by the caller is not acted on either.
  r.UserName = "@0F@Bright";
  r.From = "x@@y";
  line = CallerLine(r, 29, false);
  EXPECT_EQ(line.find("@0F@Bright"), std::string::npos);
  EXPECT_NE(line.find("\xe0"
                      "0F\xe0"
                      "Bright"),
            std::string::npos);
  EXPECT_NE(line.find("x\xe0\xe0y"), std::string::npos);
}

ExclusionList ListOf(const std::vector<std::string>& lines) {
  ExclusionList list;
  for (const std::string& line : lines) {
    std::string entry = line;
    entry.resize(kExclusionEntryWidth, ' ');
    list.Entries[static_cast<size_t>(list.Count++)] = entry;
  }
  return list;
}

TEST(IsExcludedTest, Table) {
  struct Case {
    const char* Label;
    std::vector<std::string> Entries;
    int16_t Node;
    std::string UserName;
    std::string UserTag;
    bool Excluded;
  };
  const std::string name25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  const Case cases[] = {
      {"empty list", {}, 3, "John Doe", "REGULAR", false},
      {"N:3 takes node 3", {"N:3"}, 3, "John Doe", "", true},
      {"N:3 leaves node 4", {"N:3"}, 4, "John Doe", "", false},
      {"blanks before the number", {"N:   3"}, 3, "John Doe", "", true},
      {"a letter reads as node 0", {"N:X"}, 0, "John Doe", "", true},
      {"a letter does not take node 1", {"N:X"}, 1, "John Doe", "", false},
      {"halves to even: 2.5 is 2", {"N:2.5"}, 2, "John Doe", "", true},
      {"halves to even: 3.5 is 4", {"N:3.5"}, 4, "John Doe", "", true},
      {"U: any case of the name", {"U:JOHN DOE"}, 1, "jOhN dOe", "", true},
      {"U: blanks before the name", {"U:  JOHN DOE"}, 1, "John Doe", "", true},
      {"U: another name", {"U:JOHN DOE"}, 1, "John Does", "", false},
      {"U: a full 25-character name", {"U:" + name25}, 1, name25, "", true},
      {"U: compares 25 characters only", {"U:" + name25}, 1, name25 + "Z", "", true},
      {"P: the user text", {"P:GUEST"}, 1, "John Doe", "guest", true},
      {"P: another text", {"P:GUEST"}, 1, "John Doe", "GUESTS", false},
      {"P: empty value matches an empty tag", {"P:"}, 1, "John Doe", "", true},
      {"unknown type", {"X:JOHN DOE", ";U:JOHN DOE", ""}, 1, "John Doe", "", false},
      {"a later entry", {"U:NOBODY", "N:9", "U:JOHN DOE"}, 1, "John Doe", "", true},
  };
  for (const Case& c : cases) {
    CallerRecord r = SampleCallerRecord();
    r.Node = c.Node;
    r.UserName = c.UserName;
    r.UserTag = c.UserTag;
    EXPECT_EQ(IsExcluded(r, ListOf(c.Entries)), c.Excluded) << c.Label;
    // The store gives the texts back blank-padded to their widths.
    r.UserName.resize(kUserNameWidth, ' ');
    r.UserTag.resize(kUserTagWidth, ' ');
    EXPECT_EQ(IsExcluded(r, ListOf(c.Entries)), c.Excluded) << c.Label << " (padded)";
  }
}

TEST(IsExcludedTest, OnlyEntriesUpToCount) {
  ExclusionList list = ListOf({"U:NOBODY", "U:JOHN DOE"});
  list.Count = 1;
  EXPECT_FALSE(IsExcluded(SampleCallerRecord(), list));
}

}  // namespace
}  // namespace visitlog
