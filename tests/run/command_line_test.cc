/*
 * Checks how a typed door line becomes run options or an error number. A line passes through
 * PrepareCommandLine before ParseCommandLine or IsHelpRequest sees it, so the tests feed them text
 * in the same state a run does. The table drives the whole parse; the smaller tests pin the
 * splitter, the help request, the name characters, the conference bound and the texts shown to the
 * sysop. The conference bound is checked by a separate call after parsing, so a line can parse
 * well and still be refused there.
 */
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace visitlog {
namespace {

struct ParseCase {
  const char* Line;  // as typed; the test prepares it the way the run does
  int Error;
  const char* Name;  // expected DisplayName when Error is 0
  bool Bulletin;
  int Conference;
  bool Local;
  // A letter left out means that switch must be off; K, S, Q, R and P are the ones looked up.
  const char* Flags;  // letters of the other switches that must be set
};

const ParseCase kParseCases[] = {
    {"LIST", 0, "LIST", false, 0, false, ""},
    {"list.bbs", 0, "LIST", false, 0, false, ""},
    {"List.", 0, "LIST", false, 0, false, ""},
    {"longername.bbs", 0, "LONGERNA", false, 0, false, ""},
    {"list.txt", 11, "", false, 0, false, ""},
    {"my_list", 11, "", false, 0, false, ""},
    {"MY-LIST", 0, "MY", false, 0, true, ""},
    {"-X", 0, "-X", false, 0, false, ""},
    {"/X", 11, "", false, 0, false, ""},
    {"-C", 0, "-C", false, 0, false, ""},
    {"list /b /b", 2, "", false, 0, false, ""},
    {"list /b -b", 2, "", false, 0, false, ""},
    {"list /b /d", 9, "", false, 0, false, ""},
    {"list /b /d /b", 2, "", false, 0, false, ""},
    {"list -d -d", 3, "", false, 0, false, ""},
    {"list -l /l", 4, "", false, 0, false, ""},
    {"list -r -r", 5, "", false, 0, false, ""},
    {"list -s -s", 6, "", false, 0, false, ""},
    {"list -q -q", 13, "", false, 0, false, ""},
    {"list -k -k", 14, "", false, 0, false, ""},
    {"list -p -p", 15, "", false, 0, false, ""},
    {"list -c:", 0, "LIST", false, 0, false, ""},
    {"list -c:abc", 0, "LIST", false, 0, false, ""},
    {"list -c:12x", 0, "LIST", false, 12, false, ""},
    {"list -c:2.5", 0, "LIST", false, 2, false, ""},
    {"list -c:3.5", 0, "LIST", false, 4, false, ""},
    {"list -c:&H10", 0, "LIST", false, 16, false, ""},
    {"list -c:&O17", 0, "LIST", false, 15, false, ""},
    {"list -c:1E1", 0, "LIST", false, 10, false, ""},
    {"list -c:5 -c:5", 7, "", false, 0, false, ""},
    {"list guests", 8, "", false, 0, false, ""},
    {"a b c d e f g h i j k", 1, "", false, 0, false, ""},
    {"\t", 10, "", false, 0, false, ""},
    {"? ", 11, "", false, 0, false, ""},
    {"-k", 10, "", false, 0, false, ""},
    {".BBS", 10, "", false, 0, false, ""},
    {".", 10, "", false, 0, false, ""},
    {"today /b -KILL /SYSOP -q-r-p", 0, "TODAY", true, 0, false, "KSQRP"},
    {"-K-L name", 0, "NAME", false, 0, true, "K"},
    {"NAME/B", 0, "NAME", true, 0, false, ""},
    {"list.bbs.bbs", 11, "", false, 0, false, ""},
    {"x..", 11, "", false, 0, false, ""},
    {"@ok!{}~", 0, "@OK!{}~", false, 0, false, ""},
};

class ParseCommandLineTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLineTest, GivesOptionsOrError) {
  const ParseCase& c = GetParam();
  RunOptions options;
  int error = ParseCommandLine(PrepareCommandLine(c.Line), &options);
  ASSERT_EQ(error, c.Error) << "line '" << c.Line << "'";
  // After an error the options are not looked at, so the other columns of such a row have no
  // effect.
  if (error != 0) return;
  EXPECT_EQ(options.DisplayName, c.Name);
  EXPECT_EQ(options.UseBulletinDir, c.Bulletin);
  // With neither /B nor /D given, the display directory is expected, so the two flags are exact
  // opposites.
  EXPECT_EQ(options.UseDisplayDir, !c.Bulletin);
  EXPECT_EQ(options.Conference, c.Conference);
  EXPECT_EQ(options.IncludeLocal, c.Local);
  std::string flags = c.Flags;
  EXPECT_EQ(options.DeleteDropFile, flags.find('K') != std::string::npos);
  EXPECT_EQ(options.IncludeSysop, flags.find('S') != std::string::npos);
  EXPECT_EQ(options.Quiet, flags.find('Q') != std::string::npos);
  EXPECT_EQ(options.RestrictToNode, flags.find('R') != std::string::npos);
  EXPECT_EQ(options.PostDroppedCarrier, flags.find('P') != std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Table, ParseCommandLineTest, ::testing::ValuesIn(kParseCases));

TEST(SplitArgumentsTest, SwitchMarksStartArguments) {
  EXPECT_EQ(SplitArguments("-K-L").Arguments, (std::vector<std::string>{"-K", "-L"}));
  EXPECT_EQ(SplitArguments("NAME/B").Arguments, (std::vector<std::string>{"NAME", "/B"}));
  EXPECT_EQ(SplitArguments("MY-LIST").Arguments, (std::vector<std::string>{"MY", "-LIST"}));
  EXPECT_EQ(SplitArguments(" a\tb  ").Arguments, (std::vector<std::string>{"a", "b"}));
  // Ten arguments are the limit; the eleventh sets TooMany, which the table's eleven-letter row
  // sees as error 1.
  SplitResult ten = SplitArguments("1 2 3 4 5 6 7 8 9 10");
  EXPECT_FALSE(ten.TooMany);
  EXPECT_EQ(ten.Arguments.size(), 10u);
  EXPECT_TRUE(SplitArguments("1 2 3 4 5 6 7 8 9 10 11").TooMany);
}

TEST(CommandLineTest, HelpRequestIsEmptyOrAQuestionMarkAlone) {
  EXPECT_TRUE(IsHelpRequest(PrepareCommandLine("")));
  EXPECT_TRUE(IsHelpRequest(PrepareCommandLine("    ")));
  EXPECT_TRUE(IsHelpRequest(PrepareCommandLine("?")));
  EXPECT_TRUE(IsHelpRequest(PrepareCommandLine("  ?")));
  // Leading blanks are dropped but a trailing one counts: this line is no help request, and the
  // table expects error 11 for it.
  EXPECT_FALSE(IsHelpRequest(PrepareCommandLine("? ")));
  EXPECT_TRUE(IsHelpRequest(PrepareCommandLine("/?")));
  EXPECT_TRUE(IsHelpRequest(PrepareCommandLine("-?")));
  EXPECT_TRUE(IsHelpRequest(PrepareCommandLine(" /?")));
  for (const char* line : {"/? ", "/?/?", "-??", "?/", "//?", "-? -q", "TODAY /?"}) {
    EXPECT_FALSE(IsHelpRequest(PrepareCommandLine(line))) << line;
  }
  EXPECT_FALSE(IsHelpRequest(PrepareCommandLine("\t")));
}

TEST(CommandLineTest, NameCharacterSet) {
  std::string allowed;
  // Codes are tried in ascending order, so the expected string must be in code order too. Lower
  // case is missing from it, which works because names are matched after the line is put in upper
  // case.
  for (int code = 0; code < 256; ++code) {
    if (IsNameCharacter(static_cast<unsigned char>(code)))
      allowed.push_back(static_cast<char>(code));
  }
  EXPECT_EQ(allowed, "!#$%&'()-0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZ{}~");
}

TEST(CommandLineTest, ConferenceBound) {
  EXPECT_EQ(CheckConferenceBound(0, 0), 0);
  EXPECT_EQ(CheckConferenceBound(3, 2), 12);
  // 1001 is refused though the board's highest is 2000: 1000 is the ceiling whatever the second
  // argument says.
  EXPECT_EQ(CheckConferenceBound(1001, 2000), 12);
  EXPECT_EQ(CheckConferenceBound(1000, 2000), 0);
  EXPECT_EQ(CheckConferenceBound(0, -1), 12);
  RunOptions options;
  // 40000 parses without error, so only the bound check stops it.
  ASSERT_EQ(ParseCommandLine(PrepareCommandLine("list -c:40000"), &options), 0);
  EXPECT_EQ(CheckConferenceBound(options.Conference, 32767), 12);
}

TEST(CommandLineTest, MessagesByNumber) {
  EXPECT_EQ(CommandLineMessage(0), "UNDEFINED ERROR");
  EXPECT_EQ(CommandLineMessage(9), "Switch /B and /D cannot appear both");
  EXPECT_EQ(CommandLineMessage(15), "Too many occurences of -P option");
  // 15 is the last number with a text of its own; 0 and 16 probe just outside both ends.
  EXPECT_EQ(CommandLineMessage(16), "UNDEFINED ERROR");
}

TEST(CommandLineTest, HelpLinesExplainFromColumnTwelve) {
  const auto& lines = HelpLines();
  ASSERT_EQ(lines.size(), 19u);
  // The literal is split after \xae because the D of DROPPED is a hex digit and would be read as
  // part of the escape.
  EXPECT_EQ(lines[14],
            "-p         [P]ost \xae"
            "DROPPED CARRIER\xaf in <from> field of Users dropping carrier");
  for (const std::string& line : lines) {
    if (line.size() > 2 && (line[0] == '-' || line[0] == '/')) {
      // Skips the switch itself, then its padding; index 11 is column twelve counted from one.
      EXPECT_EQ(line.find_first_not_of(' ', line.find(' ')), 11u) << line;
    }
  }
}

}  // namespace
}  // namespace visitlog
