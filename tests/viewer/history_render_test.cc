/*
 * Checks the page, CSV, JSON and web forms of a call history against figures worked out by hand.
 * FixtureHistory writes day files into a temporary tree, reads them back with ReadHistoryDays and
 * sums them with SumHistory, so a change in reading or summing shows up here as well as one in
 * drawing. The tests pass the resulting CallHistory to HistoryPage, HistoryCsv, HistoryJson or
 * HistoryHtml and look for exact text, and the last one does so with a generated month. They share
 * no state beyond two constant dates.
 */
#include "viewer/history_render.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "sample_history.h"
#include "temp_tree.h"
#include "viewer/bbs_render.h"
#include "viewer/history_fixture.h"

namespace visitlog::viewer {
namespace {

using tools::TempTree;
using tools::WriteFileBytes;

// Three days, of which the middle one, the 21st, gets no file. The gap lets the tests tell a day
// that was not kept from one without calls.
const CivilDate kFrom{2026, 12, 20};
const CivilDate kTo{2026, 12, 22};

// Reads and sums while the tree is in scope and returns the result by value, so callers need no
// files. With an extraName the 22nd holds three calls and the history 6 instead of 5, so expected
// figures depend on which form a test asks for.
CallHistory FixtureHistory(const std::string& extraName = "") {
  TempTree tree("history");
  WriteFileBytes(tree.Join("VL261220.DAT"), ArchiveOf20th());
  std::string second = ArchiveOf22nd();
  if (!extraName.empty()) {
    // Bob and the added caller have one call each, so the minutes, 0 against 30, decide their
    // order. Bob's log-on of 2400 is no time of day: his call counts for the day, node and caller
    // but falls in no hour.
    second = tools::StoreBytes(tools::DayKeyOf(2026, 12, 22),
                               {Call(3, 915, 1015, "Ann Smith"), Call(1, 2400, 100, "Bob", true),
                                Call(2, 1200, 1230, extraName)});
  }
  WriteFileBytes(tree.Join("VL261222.DAT"), second);
  std::vector<std::string> notes;
  return SumHistory(kFrom, kTo, ReadHistoryDays(tree.Path(), kFrom, kTo, "", 2026, &notes));
}

// Bars are worked out in half cells, rounded to the nearest: 3 of 7 in 10 cells is 8.57 halves, so
// 9, four blocks and a half. A value above zero keeps at least one half, a largest value of 0
// gives no bar, and a value above the largest stops at the full width.
TEST(HistoryRender, BlockBars) {
  const std::string full(1, cp437::kFullBlock);
  const struct {
    int Value, Most, Width;
    std::string Bar;
  } cases[] = {
      {0, 10, 20, ""},
      {10, 10, 20, std::string(20, cp437::kFullBlock)},
      {5, 10, 20, std::string(10, cp437::kFullBlock)},
      {1, 100, 20, "\xdd"},  // below half a cell: still half a block
      {3, 7, 10, std::string(4, cp437::kFullBlock) + "\xdd"},
      {2, 3, 25, std::string(16, cp437::kFullBlock) + "\xdd"},
      {5, 0, 20, ""},
      {7, 5, 4, std::string(4, cp437::kFullBlock)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BlockBar(c.Value, c.Most, c.Width), c.Bar) << c.Value << "/" << c.Most;
  }
}

// The whole CSV of the fixture: every section, every figure.
TEST(HistoryRender, Csv) {
  // The average leaves out a call without a usable time: the 22nd has 2 calls but 60 minutes over
  // 1 of them, and the total is 109 over 4, 27.25, written 27.3. Distinct callers are counted
  // afresh for the whole range, so 2 and 2 give 3, as Ann Smith called on both days. The 21st has
  // blank cells, not zeros.
  std::string want =
      "Section,Key,Calls,Minutes,AverageMinutes,DroppedCarriers,DistinctCallers\n"
      "day,2026-12-20,3,49,16.3,1,2\n"
      "day,2026-12-21,,,,,\n"
      "day,2026-12-22,2,60,60.0,1,2\n"
      "total,2026-12-20/2026-12-22,5,109,27.3,2,3\n";
  // These add up to 4 calls, one short of the total, because Bob's call has no hour to go under.
  const std::map<int, std::string> hours = {
      {9, "2,60,30.0,0,1"}, {14, "1,29,29.0,0,1"}, {23, "1,20,20.0,1,1"}};
  for (int h = 0; h < 24; ++h) {
    const auto found = hours.find(h);
    want += std::string("hour,") + (h < 10 ? "0" : "") + std::to_string(h) + "," +
            (found == hours.end() ? "0,0,0.0,0,0" : found->second) + "\n";
  }
  // Monday is the 21st, which was not kept, yet its weekday row holds zeros where the day row is
  // blank.
  for (const char* day :
       {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}) {
    const std::string name = day;
    want += "weekday," + name + "," +
            (name == "Sunday"    ? "3,49,16.3,1,2"
             : name == "Tuesday" ? "2,60,60.0,1,2"
                                 : "0,0,0.0,0,0") +
            "\n";
  }
  // Nodes come in number order, callers by calls and then by minutes: Ann Smith and John Doe have
  // 2 calls each, and 60 minutes go before 49.
  want +=
      "node,1,3,29,14.5,1,3\n"
      "node,2,1,20,20.0,1,1\n"
      "node,3,1,60,60.0,0,1\n"
      "caller,Ann Smith,2,60,30.0,0,1\n"
      "caller,John Doe,2,49,24.5,1,1\n"
      "caller,Bob,1,0,0.0,1,1\n";
  EXPECT_EQ(HistoryCsv(FixtureHistory()), want);
}

TEST(HistoryRender, CsvAndJsonTextsInUtf8AndQuoted) {
  // Byte 81 hex is a u-umlaut in code page 437. The comma and quotes in the same name make CSV
  // double the quotes inside a quoted field, while JSON puts a backslash before them.
  const CallHistory h = FixtureHistory("M\x81ller, \"Hans\"");
  EXPECT_NE(HistoryCsv(h).find("\ncaller,\"M\u00FCller, \"\"Hans\"\"\",1,30,30.0,0,1\n"),
            std::string::npos)
      << HistoryCsv(h);
  EXPECT_NE(HistoryJson(h, "").find("{\"UserName\": \"M\u00FCller, \\\"Hans\\\"\", \"Calls\": 1, "
                                    "\"Minutes\": 30, \"AverageMinutes\": 30.0, "
                                    "\"DroppedCarriers\": 0, \"DistinctCallers\": 1}"),
            std::string::npos)
      << HistoryJson(h, "");
}

TEST(HistoryRender, Json) {
  const std::string json = HistoryJson(FixtureHistory(), "The \x94 Board");
  // The pieces carry their line breaks and indents, so the layout is held too. The last one runs
  // to the closing brace and so also proves that Bob is the last caller.
  for (const char* piece : {
           "{\n  \"From\": \"2026-12-20\", \"To\": \"2026-12-22\", \"Board\": \"The \u00F6 "
           "Board\", \"Days\": 3, \"RecordedDays\": 2,\n",
           "  \"Total\": {\"Calls\": 5, \"Minutes\": 109, \"AverageMinutes\": 27.3, "
           "\"DroppedCarriers\": 2, \"DistinctCallers\": 3},\n",
           "  \"DayByDay\": [\n    {\"Date\": \"2026-12-20\", \"Weekday\": \"Sunday\", "
           "\"Recorded\": true, \"Calls\": 3, \"Minutes\": 49, \"AverageMinutes\": 16.3, "
           "\"DroppedCarriers\": 1, \"DistinctCallers\": 2},\n",
           "    {\"Date\": \"2026-12-21\", \"Weekday\": \"Monday\", \"Recorded\": false, "
           "\"Calls\": null, \"Minutes\": null, \"AverageMinutes\": null, \"DroppedCarriers\": "
           "null, \"DistinctCallers\": null},\n",
           "    {\"Hour\": 9, \"Calls\": 2, \"Minutes\": 60, ",
           "    {\"Weekday\": \"Tuesday\", \"Calls\": 2, ",
           "  \"Nodes\": [\n    {\"Node\": 1, \"Calls\": 3, ",
           "  \"Callers\": [\n    {\"UserName\": \"Ann Smith\", \"Calls\": 2, ",
           "{\"UserName\": \"Bob\", \"Calls\": 1, \"Minutes\": 0, \"AverageMinutes\": 0.0, "
           "\"DroppedCarriers\": 1, \"DistinctCallers\": 1}\n  ]\n}\n",
       }) {
    EXPECT_NE(json.find(piece), std::string::npos) << piece << "\n" << json;
  }
  EXPECT_NE(HistoryJson(FixtureHistory(), "").find(", \"Board\": null, "), std::string::npos);
}

// The page in the board's own codes: framed title, a line per day with its
// bar, the charts; every line fits the board's 79 columns.
TEST(HistoryRender, Page) {
  const std::string page = HistoryPage(FixtureHistory(), "Sample");
  const std::string bar25(25, cp437::kFullBlock);
  // The largest value of each chart gets 25 cells. The 20th, with 3 calls, fills them; the 22nd
  // gets 2 * 25 / 3 = 16.67, drawn as 16 blocks and a half. At 09:00 the bar is full again, since
  // 2 calls are the most in an hour.
  for (const std::string& line : {
           "@0E@ Sun 2026-12-20@0F@     3      49    16.3@0C@       1@0F@       2 @0A@" + bar25 +
               "@07@\r\n",
           std::string("@0E@ Mon 2026-12-21@08@   not kept@07@\r\n"),
           "@0E@ Tue 2026-12-22@0F@     2      60    60.0@0C@       1@0F@       2 @0A@" +
               std::string(16, cp437::kFullBlock) + "\xdd@07@\r\n",
           std::string("@0E@ All days      @0F@     5     109    27.3@0C@       2@0F@       3@07@"),
           std::string("@30@ Day            Calls Minutes Average Dropped Callers"),
           std::string("@30@ Log-on hour    Calls"),
           "@0E@ 09:00         @0F@     2      60    30.0       0       1 @0A@" +
               std::string(25 * 2 / 2, cp437::kFullBlock) + "@07@\r\n",
           std::string("@0E@ 08:00         @0F@     0       0     0.0       0       0 @0A@@07@"),
           std::string("@0E@ Node 2        @0F@     1"),
           std::string("@30@ Top callers               Calls"),
           std::string("@0E@ Ann Smith                @0F@     2      60    30.0       0       1 "),
       }) {
    EXPECT_NE(page.find(line), std::string::npos) << line << "\n" << page;
  }
  // Searching backwards from position 0 can match only at the front, so the page must open with
  // these codes and the frame's corner.
  EXPECT_EQ(page.rfind("@CLS@@1A@\xda", 0), 0u);
  EXPECT_NE(page.find("@2F@ Calls of Sample @1A@"), std::string::npos);
  EXPECT_NE(page.find("@1F@ 2026-12-20 to 2026-12-22: 3 days, 2 kept"), std::string::npos);

  // Every line, its codes taken out, at most 79 columns.
  const std::string text = RenderTerminal(ReadBbs(page), false);
  std::istringstream lines(text);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    // UTF-8: count the characters.
    size_t columns = 0;
    // A byte of the form 10xxxxxx continues a character: the full block is three bytes in UTF-8
    // and adds one column.
    for (unsigned char c : line) columns += (c & 0xC0) != 0x80 ? 1 : 0;
    EXPECT_LE(columns, 79u) << line;
  }
  // The sum is 53. Without this floor, a page that lost a whole chart would still pass the width
  // check.
  EXPECT_GT(count, 3 + 1 + 3 + 1 + 1 + 25 + 1 + 8 + 1 + 4 + 1 + 4);
  EXPECT_NE(text.find(" Sun 2026-12-20     3      49    16.3       1       2 \u2588\u2588"),
            std::string::npos)
      << text;
}

// A caller's name never forms a board code on the page nor sends a control
// byte: "@" is shown as the small alpha, a control byte as the middle dot,
// as the door's own display file has them; the other forms keep the name.
TEST(HistoryRender, NamesFormNoBoardCodesOnThePage) {
  const CallHistory h = FixtureHistory("@CLS@Eve\x1b[2J");
  const std::string page = HistoryPage(h, "B@0C@ard");
  // The page opens with a clear screen code of its own, so the search includes the name that
  // follows the code.
  EXPECT_EQ(page.find("@CLS@Eve"), std::string::npos);
  EXPECT_EQ(page.find('\x1b'), std::string::npos);
  // The literal is split because a hex escape takes in the hex digits after it: written together,
  // E0 and the C of CLS would be read as one escape.
  EXPECT_NE(page.find("@0E@ \xe0"
                      "CLS\xe0"
                      "Eve\xfa[2J "),
            std::string::npos)
      << page;
  EXPECT_NE(page.find(" Calls of B\xe0"
                      "0C\xe0"
                      "ard "),
            std::string::npos);
  // One clear screen, the page's own, and the title in its own colours.
  const std::vector<BbsPiece> pieces = ReadBbs(page);
  // Counted on what ReadBbs makes of the page, so a name that still formed the code would show as
  // a second clear screen.
  int clears = 0;
  for (const BbsPiece& piece : pieces) clears += piece.Kind == BbsPieceKind::ClearScreen ? 1 : 0;
  EXPECT_EQ(clears, 1);
  EXPECT_NE(HistoryCsv(h).find("\ncaller,@CLS@Eve"), std::string::npos);
  EXPECT_NE(HistoryHtml(h, "").find(">@CLS@Eve"), std::string::npos);
}

// The web page: no script and no outside file; each bar's length is its
// value against the chart's largest, as the numbers say.
TEST(HistoryRender, HtmlBarsMatchTheNumbers) {
  const CallHistory h = FixtureHistory("<b>&\"x\"");
  const std::string html = HistoryHtml(h, "A & B");
  for (const char* forbidden : {"<script", "src=", "href=", "url(", "@import", "<link"}) {
    EXPECT_EQ(html.find(forbidden), std::string::npos) << forbidden;
  }
  EXPECT_NE(html.find("<title>Calls of A &amp; B, 2026-12-20 to 2026-12-22</title>"),
            std::string::npos);
  EXPECT_NE(html.find("&lt;b&gt;&amp;&quot;x&quot;"), std::string::npos);
  EXPECT_EQ(html.find("<b>&"), std::string::npos);

  // Depends on the order of the attributes and on whole-number sizes; a bar written otherwise is
  // not matched and shows up below as a wrong count. The key pattern stops at a quote, which works
  // because quotes in names are escaped.
  const std::regex rect(
      "<rect class=\"bar\" data-chart=\"([a-z]+)\" data-key=\"([^\"]*)\" data-value=\"([0-9]+)\" "
      "x=\"[0-9]+\" y=\"[0-9]+\" width=\"([0-9]+)\" height=\"([0-9]+)\"");
  std::map<std::string, std::vector<std::pair<int, int>>> charts;  // value, length
  std::map<std::string, std::vector<std::string>> keys;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), rect); it != std::sregex_iterator();
       ++it) {
    const std::string chart = (*it)[1];
    const bool upright = chart == "days" || chart == "hours";
    // Days and hours stand upright, so their length is the height, group 5; the other charts grow
    // in width, group 4.
    charts[chart].push_back({std::stoi((*it)[3]), std::stoi((*it)[upright ? 5 : 4])});
    keys[chart].push_back((*it)[2]);
  }
  const std::map<std::string, std::vector<int>> want = {
      {"days", {3, 0, 3}},
      {"hours", {0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"weekdays", {3, 0, 3, 0, 0, 0, 0}},
      {"nodes", {3, 2, 1}},
      {"callers", {2, 2, 1, 1}},
  };
  for (const auto& [chart, values] : want) {
    // Indexing makes an empty list for a chart that was not found, which the size check then
    // reports. That check has to end the test, as the code below goes by position.
    const auto& bars = charts[chart];
    ASSERT_EQ(bars.size(), values.size()) << chart;
    int most = 0;
    for (int v : values) most = std::max(most, v);
    const int full = chart == "days" || chart == "hours" ? 160 : 400;
    for (size_t i = 0; i < bars.size(); ++i) {
      EXPECT_EQ(bars[i].first, values[i]) << chart << " " << i;
      // Adding most / 2 rounds to the nearest: 2 of 3 at 400 is 801 / 3 = 267. Each chart in the
      // table has a value above 0, so the divisor is not 0.
      EXPECT_EQ(bars[i].second, (values[i] * full + most / 2) / most) << chart << " " << i;
    }
  }
  EXPECT_EQ(keys["days"][1], "2026-12-21");
  EXPECT_EQ(keys["hours"][23], "23");
  EXPECT_EQ(keys["weekdays"][0], "Sunday");
  EXPECT_EQ(keys["callers"][2], "&lt;b&gt;&amp;&quot;x&quot;");  // 30 minutes, before Bob
  EXPECT_EQ(keys["callers"][3], "Bob");
}

// A generated month through every form: the page shows each day, the CSV a
// row a day and the web page a bar a day.
TEST(HistoryRender, AMonthInEveryForm) {
  TempTree tree("history");
  tools::WriteSampleArchive(tree.Path(), tools::SampleMonth(2026, 12));
  std::vector<std::string> notes;
  const CivilDate from{2026, 12, 1};
  const CivilDate to{2026, 12, 31};
  const CallHistory h =
      SumHistory(from, to, ReadHistoryDays(tree.Path(), from, to, "", 2026, &notes));
  const std::string page = HistoryPage(h, "");
  const std::string csv = HistoryCsv(h);
  const std::string html = HistoryHtml(h, "");
  for (int d = 1; d <= 31; ++d) {
    const std::string date = std::string("2026-12-") + (d < 10 ? "0" : "") + std::to_string(d);
    EXPECT_NE(page.find(date), std::string::npos) << date;
    EXPECT_NE(csv.find("\nday," + date + ","), std::string::npos) << date;
    EXPECT_NE(html.find("data-key=\"" + date + "\""), std::string::npos) << date;
  }
  // The sample month has no file for the 13th, hence 30 recorded days of 31.
  EXPECT_NE(page.find("@0E@ Sun 2026-12-13@08@   not kept@07@"), std::string::npos);
  EXPECT_NE(csv.find("\nday,2026-12-13,,,,,\n"), std::string::npos);
  EXPECT_NE(HistoryJson(h, "").find("\"Days\": 31, \"RecordedDays\": 30"), std::string::npos);
}

}  // namespace
}  // namespace visitlog::viewer
