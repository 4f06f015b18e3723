/*
 * Turns a CallHistory into four texts: a screen page in code page 437 with @ colour codes, CSV,
 * JSON, and a web page with SVG charts. The row builders bring hours, weekdays, nodes and callers
 * into one row shape, and each output adds its own figures, escaping and bars to it. The rows
 * point into the history, which therefore has to outlive them, as it does within each of these
 * calls. All four outputs tell a day that was not kept from a day without calls.
 */
#include "viewer/history_render.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "base/text_rules.h"
#include "platform/cp437.h"
#include "viewer/bbs_render.h"
#include "viewer/store_export.h"

namespace visitlog::viewer {

namespace {

constexpr char kLeftHalfBlock = '\xdd';  // ▌
constexpr int kPageWidth = 79;

// Minutes per timed call to a tenth, halves rounded up, in whole numbers
// so that every host writes the same digits.
std::string AverageText(const CallTotals& t) {
  if (t.TimedCalls <= 0) return "0.0";
  // Doubling both sides lets half a tenth be added in whole numbers: 7 minutes over 4 calls give
  // (140 + 4) / 8 = 18, written "1.8". The product is taken in 64 bits, as minutes times 20 may
  // outgrow an int.
  const int64_t tenths = (static_cast<int64_t>(t.Minutes) * 20 + t.TimedCalls) /
                         (2 * static_cast<int64_t>(t.TimedCalls));
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string TwoDigit(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

std::string ShortWeekday(const CivilDate& date) {
  return WeekdayName(WeekdayIndex(date.Year, date.Month, date.Day)).substr(0, 3);
}

// Counts bytes, which equal columns in code page 437 but not in UTF-8. A longer text is cut, so
// that the columns after it stay in line.
std::string PadRight(std::string text, size_t width) {
  if (text.size() > width) text.resize(width);
  text.append(width - text.size(), ' ');
  return text;
}

// Cuts nothing, unlike PadRight: a number too wide for its column pushes the row to the right but
// keeps its digits.
std::string PadLeft(const std::string& text, size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string RangeText(const CallHistory& history) {
  return IsoDateText(history.From) + " to " + IsoDateText(history.To);
}

// Counts the calendar days of the range, kept or not; RecordedDays counts the kept ones.
int DayCount(const CallHistory& history) {
  return static_cast<int>(history.Days.size());
}

// One chart's rows: a label, the figures, the bar.
struct ChartRow {
  std::string Key;    // for CSV, JSON and the SVG (UTF-8 in the SVG)
  std::string Label;  // code page 437, for the page
  // Points into the CallHistory the row was built from, which must stay alive and unchanged while
  // the row is in use.
  const CallTotals* Totals;
};

// Hours without calls get a row too, so the axis of the chart has no gaps.
std::vector<ChartRow> HourRows(const CallHistory& history) {
  std::vector<ChartRow> rows;
  rows.reserve(24);
  for (int h = 0; h < 24; ++h) {
    rows.push_back({TwoDigit(h), TwoDigit(h) + ":00", &history.Hours[static_cast<size_t>(h)]});
  }
  return rows;
}

std::vector<ChartRow> WeekdayRows(const CallHistory& history) {
  std::vector<ChartRow> rows;
  rows.reserve(7);
  for (int w = 0; w < 7; ++w) {
    rows.push_back({WeekdayName(w), WeekdayName(w), &history.Weekdays[static_cast<size_t>(w)]});
  }
  return rows;
}

std::vector<ChartRow> NodeRows(const CallHistory& history) {
  std::vector<ChartRow> rows;
  for (const HistoryNode& node : history.Nodes) {
    // node is a reference, so the address is that of the history's own element. With a copy in the
    // loop, the pointer would dangle once the rows are used.
    rows.push_back({std::to_string(node.Node), "Node " + std::to_string(node.Node), &node.Totals});
  }
  return rows;
}

// SumHistory has sorted the callers, so stopping after `most` rows keeps the top ones, and passing
// the full size gives them all. Key holds the name as UTF-8, Label its form for the screen.
std::vector<ChartRow> CallerRows(const CallHistory& history, size_t most) {
  std::vector<ChartRow> rows;
  for (size_t i = 0; i < history.Callers.size() && i < most; ++i) {
    rows.push_back({Cp437ToUtf8(history.Callers[i].Name), ShownCallerText(history.Callers[i].Name),
                    &history.Callers[i].Totals});
  }
  return rows;
}

// Gives 0 for no rows or no calls, which BlockBar answers with an empty bar before it divides.
int MostCalls(const std::vector<ChartRow>& rows) {
  int most = 0;
  for (const ChartRow& row : rows) most = std::max(most, row.Totals->Calls);
  return most;
}

int MostDayCalls(const CallHistory& history) {
  int most = 0;
  for (const HistoryDay& day : history.Days) most = std::max(most, day.Totals.Calls);
  return most;
}

// ---- the page ----

void Line(std::string* page, const std::string& text) {
  *page += text + "\r\n";
}

// The colour codes go on after the padding, so that only the text is counted to the page width.
std::string Heading(const std::string& text) {
  return "@30@" + PadRight(" " + text, kPageWidth) + "@07@";
}

// The columns are 6, 8, 8, 8 and 8 wide, 38 in all, a width that the bar calculations take off the
// page. A dropped count above zero gets its own colour; the @0F@ after it brings back the one that
// callers set before the figures.
std::string Figures(const CallTotals& t) {
  return PadLeft(std::to_string(t.Calls), 6) + PadLeft(std::to_string(t.Minutes), 8) +
         PadLeft(AverageText(t), 8) + (t.Dropped > 0 ? "@0C@" : "") +
         PadLeft(std::to_string(t.Dropped), 8) + (t.Dropped > 0 ? "@0F@" : "") +
         PadLeft(std::to_string(t.Callers), 8);
}

// Has the same 38 characters, each word ending where the right-aligned figures below it end.
constexpr char kFiguresHeading[] = " Calls Minutes Average Dropped Callers";

// Bars are scaled to the largest row of their own chart, so lengths cannot be compared between
// charts. Without rows, as for nodes in a range without calls, the heading stands alone.
void ChartLines(std::string* page, const std::string& title, const std::vector<ChartRow>& rows,
                size_t labelWidth) {
  Line(page, Heading(PadRight(title, labelWidth) + kFiguresHeading));
  const int most = MostCalls(rows);
  // What the 79 columns leave after the leading blank, the label, the 38 of the figures and the
  // blank before the bar: 25 for a label of 14, 14 for a label of 25. A change of the widths in
  // Figures must be followed here and in HistoryPage.
  const int barWidth = kPageWidth - 1 - static_cast<int>(labelWidth) - 38 - 1;
  for (const ChartRow& row : rows) {
    Line(page, "@0E@ " + PadRight(row.Label, labelWidth) + "@0F@" + Figures(*row.Totals) + " @0A@" +
                   BlockBar(row.Totals->Calls, most, barWidth) + "@07@");
  }
}

// ---- CSV and JSON ----

std::string CsvFigures(const CallTotals& t) {
  return std::to_string(t.Calls) + "," + std::to_string(t.Minutes) + "," + AverageText(t) + "," +
         std::to_string(t.Dropped) + "," + std::to_string(t.Callers);
}

// Null means that the totals are unknown: the same five members come out with null for numbers, so
// the objects keep one shape. AverageText can stand bare, as its digits and point make a valid
// JSON number.
std::string JsonFigures(const CallTotals* t) {
  if (t == nullptr) {
    return "\"Calls\": null, \"Minutes\": null, \"AverageMinutes\": null, "
           "\"DroppedCarriers\": null, \"DistinctCallers\": null";
  }
  return "\"Calls\": " + std::to_string(t->Calls) + ", \"Minutes\": " + std::to_string(t->Minutes) +
         ", \"AverageMinutes\": " + AverageText(*t) +
         ", \"DroppedCarriers\": " + std::to_string(t->Dropped) +
         ", \"DistinctCallers\": " + std::to_string(t->Callers);
}

// `object` gives an item's members without braces, which are added here. JSON allows no comma
// after the last member, hence `last`. Callers spell out Item, since it cannot be deduced from a
// lambda passed as a std::function.
template <typename Item>
void JsonArray(std::string* out, const std::string& name, const std::vector<Item>& items,
               const std::function<std::string(const Item&)>& object, bool last) {
  *out += "  " + JsonString(name) + ": [";
  for (size_t i = 0; i < items.size(); ++i) {
    *out += (i == 0 ? "\n    {" : ",\n    {") + object(items[i]) + "}";
  }
  *out += items.empty() ? "]" : "\n  ]";
  *out += last ? "\n" : ",\n";
}

// ---- the web page ----

std::string HtmlEscaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    // One pass over the source, so the & of an entity just written is not escaped again. The bytes
    // of UTF-8 characters beyond ASCII match no case and pass unchanged. Single quotes pass too,
    // so attributes built with this need double quotes.
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The charts' bar colours, each the one chart's own (light green, yellow,
// light cyan, light magenta, light red of the board's sixteen), so that no
// text and no other chart shares it.
constexpr int kDayBars = 10;
constexpr int kHourBars = 14;
constexpr int kWeekdayBars = 11;
constexpr int kNodeBars = 13;
constexpr int kCallerBars = 12;

constexpr int kPlotHeight = 160;

// Holds plain text: the chart functions escape it as they write, and text escaped before would
// show its entities.
struct SvgBar {
  std::string Key;    // UTF-8
  std::string Label;  // UTF-8, under the bar
  int Value;
};

// Upright bars, one slot each, the tallest kPlotHeight pixels high.
std::string ColumnChart(const std::string& chart, const std::vector<SvgBar>& bars, int slot,
                        int colour) {
  int most = 0;
  for (const SvgBar& bar : bars) most = std::max(most, bar.Value);
  const int left = 8;
  const int top = 20;
  // A margin on both sides and one slot per bar: 24 hours at 28 pixels give 16 + 672 = 688.
  const int width = left * 2 + slot * static_cast<int>(bars.size());
  const int height = top + kPlotHeight + 24;
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart\" data-chart=\"" +
                    chart + "\" width=\"" + std::to_string(width) + "\" height=\"" +
                    std::to_string(height) + "\" role=\"img\">\n";
  const int base = top + kPlotHeight;
  for (size_t i = 0; i < bars.size(); ++i) {
    const SvgBar& bar = bars[i];
    const int x = left + slot * static_cast<int>(i);
    // Adding half of `most` rounds to the nearest pixel: 2 of 3 calls give (320 + 1) / 3 = 107. A
    // small share can come to 0, as 1 of 400 does, but its number is still written. The test keeps
    // a chart without calls from dividing by zero.
    const int length = most > 0 ? (bar.Value * kPlotHeight + most / 2) / most : 0;
    // SVG counts y downwards, so a bar standing on `base` starts at base - length. Starting 2
    // pixels into the slot and taking 4 off its width leaves a gap of 4 between bars. `chart` is
    // written unescaped and has to be a plain word.
    out += "<rect class=\"bar\" data-chart=\"" + chart + "\" data-key=\"" + HtmlEscaped(bar.Key) +
           "\" data-value=\"" + std::to_string(bar.Value) + "\" x=\"" + std::to_string(x + 2) +
           "\" y=\"" + std::to_string(base - length) + "\" width=\"" + std::to_string(slot - 4) +
           "\" height=\"" + std::to_string(length) + "\" fill=\"" +
           std::string(PcColourHex(colour)) + "\"><title>" + HtmlEscaped(bar.Label) + ": " +
           std::to_string(bar.Value) + "</title></rect>\n";
    if (bar.Value > 0) {
      out += "<text class=\"value\" x=\"" + std::to_string(x + slot / 2) + "\" y=\"" +
             std::to_string(base - length - 4) + "\">" + std::to_string(bar.Value) + "</text>\n";
    }
    out += "<text x=\"" + std::to_string(x + slot / 2) + "\" y=\"" + std::to_string(base + 16) +
           "\">" + HtmlEscaped(bar.Label) + "</text>\n";
  }
  out += "<line x1=\"" + std::to_string(left) + "\" y1=\"" + std::to_string(base) + "\" x2=\"" +
         std::to_string(width - left) + "\" y2=\"" + std::to_string(base) +
         "\" stroke=\"#555555\"/>\n</svg>\n";
  return out;
}

// Bars lying down, one row each, the longest 400 pixels long.
std::string RowChart(const std::string& chart, const std::vector<SvgBar>& bars, int colour) {
  int most = 0;
  for (const SvgBar& bar : bars) most = std::max(most, bar.Value);
  // Beyond the labels' 230 pixels and the longest bar's 400, the width set below has 60 more for
  // the number after the bar.
  const int labelWidth = 230;
  const int longest = 400;
  const int row = 22;
  const int height = row * static_cast<int>(bars.size()) + 8;
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart\" data-chart=\"" +
                    chart + "\" width=\"" + std::to_string(labelWidth + longest + 60) +
                    "\" height=\"" + std::to_string(height) + "\" role=\"img\">\n";
  for (size_t i = 0; i < bars.size(); ++i) {
    const SvgBar& bar = bars[i];
    const int y = 4 + row * static_cast<int>(i);
    // Rounded as in ColumnChart: 2 of 3 calls give (800 + 1) / 3 = 267 pixels.
    const int length = most > 0 ? (bar.Value * longest + most / 2) / most : 0;
    // The page's style rule for svg text.label anchors this text at its end, so names of different
    // lengths all stop 8 pixels before the bars.
    out += "<text class=\"label\" x=\"" + std::to_string(labelWidth - 8) + "\" y=\"" +
           std::to_string(y + 15) + "\">" + HtmlEscaped(bar.Label) + "</text>\n";
    out += "<rect class=\"bar\" data-chart=\"" + chart + "\" data-key=\"" + HtmlEscaped(bar.Key) +
           "\" data-value=\"" + std::to_string(bar.Value) + "\" x=\"" + std::to_string(labelWidth) +
           "\" y=\"" + std::to_string(y + 2) + "\" width=\"" + std::to_string(length) +
           "\" height=\"" + std::to_string(row - 6) + "\" fill=\"" +
           std::string(PcColourHex(colour)) + "\"><title>" + HtmlEscaped(bar.Label) + ": " +
           std::to_string(bar.Value) + "</title></rect>\n";
    out += "<text class=\"value\" x=\"" + std::to_string(labelWidth + length + 6) + "\" y=\"" +
           std::to_string(y + 15) + "\" text-anchor=\"start\">" + std::to_string(bar.Value) +
           "</text>\n";
  }
  out += "</svg>\n";
  return out;
}

// The labels under or beside the bars: the rows' keys (UTF-8, the names as
// they are: the web page escapes them), or their page labels.
std::vector<SvgBar> SvgBarsOf(const std::vector<ChartRow>& rows, bool keyAsLabel) {
  std::vector<SvgBar> bars;
  bars.reserve(rows.size());
  for (const ChartRow& row : rows) {
    // Hours and callers use the key, such as "07" or the name itself. Weekdays and nodes use the
    // page label, such as "Node 2", which has to be turned from code page 437 into UTF-8 first.
    bars.push_back({row.Key, keyAsLabel ? row.Key : Cp437ToUtf8(row.Label), row.Totals->Calls});
  }
  return bars;
}

// Five cells in the order of the table heading in HistoryHtml; the cell for a day not kept spans
// the same five.
std::string HtmlFigures(const CallTotals& t) {
  return "<td>" + std::to_string(t.Calls) + "</td><td>" + std::to_string(t.Minutes) + "</td><td>" +
         AverageText(t) + "</td><td>" + std::to_string(t.Dropped) + "</td><td>" +
         std::to_string(t.Callers) + "</td>";
}

}  // namespace

std::string BlockBar(int value, int most, int width) {
  if (value <= 0 || most <= 0 || width <= 0) return "";
  // Counts in half blocks, rounded to the nearest: 3 of 10 in 25 columns is (150 + 5) / 10 = 15
  // halves, seven full blocks and a half one.
  int halves = static_cast<int>((static_cast<int64_t>(value) * width * 2 + most / 2) / most);
  // The lower bound lets even the smallest count show: 1 of 1000 in 25 columns rounds to 0 and is
  // raised to one half block. The upper bound holds a value above `most` to the width.
  halves = std::clamp(halves, 1, width * 2);
  std::string bar(static_cast<size_t>(halves / 2), cp437::kFullBlock);
  if (halves % 2 != 0) bar += kLeftHalfBlock;
  return bar;
}

std::string HistoryPage(const CallHistory& history, std::string_view board) {
  std::string page;
  const std::string title =
      board.empty() ? std::string(" Calls ") : " Calls of " + ShownCallerText(board) + " ";
  // The title and the two rules share the 77 columns between the corners: " Calls " takes 7 and
  // leaves 70, 35 a side. If the rest is odd, the right side gets the extra one.
  const int rule = kPageWidth - 2 - static_cast<int>(title.size());
  // A long title can make the rest negative, which as a size_t would ask for a huge string. With
  // at least one character a side, the line grows past 79 columns instead.
  const int leftRule = std::max(rule / 2, 1);
  const int rightRule = std::max(rule - leftRule, 1);
  Line(&page, "@CLS@@1A@" + std::string(1, cp437::kSingleTopLeft) +
                  std::string(static_cast<size_t>(leftRule), cp437::kSingleHorizontal) + "@2F@" +
                  title + "@1A@" +
                  std::string(static_cast<size_t>(rightRule), cp437::kSingleHorizontal) +
                  std::string(1, cp437::kSingleTopRight) + "@07@");
  const std::string range = RangeText(history) + ": " + std::to_string(DayCount(history)) +
                            (DayCount(history) == 1 ? " day, " : " days, ") +
                            std::to_string(history.RecordedDays()) + " kept";
  // Filled or cut to 77 columns, so that the right edge stands under the corner.
  Line(&page, "@1A@" + std::string(1, cp437::kSingleVertical) + "@1F@" +
                  PadRight(" " + range, kPageWidth - 2) + "@1A@" +
                  std::string(1, cp437::kSingleVertical) + "@07@");
  Line(&page, "@1A@" + std::string(1, cp437::kSingleBottomLeft) +
                  std::string(kPageWidth - 2, cp437::kSingleHorizontal) +
                  std::string(1, cp437::kSingleBottomRight) + "@07@");

  // Three letters of the weekday, a blank and the ten characters of an ISO date fill the 14, so
  // the day labels below need no padding.
  const size_t dayLabel = 14;
  Line(&page, Heading(PadRight("Day", dayLabel) + kFiguresHeading));
  const int mostDay = MostDayCalls(history);
  const int barWidth = kPageWidth - 1 - static_cast<int>(dayLabel) - 38 - 1;
  for (const HistoryDay& day : history.Days) {
    const std::string label = "@0E@ " + ShortWeekday(day.Date) + " " + IsoDateText(day.Date);
    // The totals of such a day are zeros that stand for unknown, so no figures are shown.
    if (!day.Recorded) {
      Line(&page, label + "@08@   not kept@07@");
      continue;
    }
    Line(&page, label + "@0F@" + Figures(day.Totals) + " @0A@" +
                    BlockBar(day.Totals.Calls, mostDay, barWidth) + "@07@");
  }
  // Has no bar, as the sum of the days does not fit a scale made for the largest single day.
  Line(&page, "@0E@ " + PadRight("All days", dayLabel) + "@0F@" + Figures(history.Total) + "@07@");
  Line(&page, "");
  ChartLines(&page, "Log-on hour", HourRows(history), dayLabel);
  Line(&page, "");
  ChartLines(&page, "Weekday", WeekdayRows(history), dayLabel);
  Line(&page, "");
  ChartLines(&page, "Node", NodeRows(history), dayLabel);
  Line(&page, "");
  // Names get 25 columns and leave 14 for the bars; a longer name is cut.
  ChartLines(&page, "Top callers", CallerRows(history, kTopCallers), 25);
  return page;
}

std::string HistoryCsv(const CallHistory& history) {
  std::string out = "Section,Key,Calls,Minutes,AverageMinutes,DroppedCarriers,DistinctCallers\n";
  for (const HistoryDay& day : history.Days) {
    // Four commas part five empty fields, so the row keeps the seven columns of the header and
    // unknown stays apart from zero.
    out += "day," + IsoDateText(day.Date) + "," +
           (day.Recorded ? CsvFigures(day.Totals) : std::string(",,,,")) + "\n";
  }
  out += "total," + IsoDateText(history.From) + "/" + IsoDateText(history.To) + "," +
         CsvFigures(history.Total) + "\n";
  for (const ChartRow& row : HourRows(history)) {
    out += "hour," + row.Key + "," + CsvFigures(*row.Totals) + "\n";
  }
  for (const ChartRow& row : WeekdayRows(history)) {
    out += "weekday," + row.Key + "," + CsvFigures(*row.Totals) + "\n";
  }
  for (const ChartRow& row : NodeRows(history)) {
    out += "node," + row.Key + "," + CsvFigures(*row.Totals) + "\n";
  }
  // Lists all callers, where the screen page and the web page stop at kTopCallers.
  for (const ChartRow& row : CallerRows(history, history.Callers.size())) {
    // A name may hold a comma or a quote, which CsvField has to deal with; the keys above are
    // dates, numbers and weekday names.
    out += "caller," + CsvField(row.Key) + "," + CsvFigures(*row.Totals) + "\n";
  }
  return out;
}

std::string HistoryJson(const CallHistory& history, std::string_view board) {
  std::string out = "{\n";
  // The board's name comes in code page 437 and is turned into UTF-8 before it is quoted; an empty
  // one is written as null.
  out += "  \"From\": " + JsonString(IsoDateText(history.From)) +
         ", \"To\": " + JsonString(IsoDateText(history.To)) +
         ", \"Board\": " + (board.empty() ? "null" : JsonString(Cp437ToUtf8(board))) +
         ", \"Days\": " + std::to_string(DayCount(history)) +
         ", \"RecordedDays\": " + std::to_string(history.RecordedDays()) + ",\n";
  out += "  \"Total\": {" + JsonFigures(&history.Total) + "},\n";
  JsonArray<HistoryDay>(
      &out, "DayByDay", history.Days,
      [](const HistoryDay& day) {
        // A day not kept stays in the list with Recorded false and null figures, so the array has
        // one entry per calendar day.
        return "\"Date\": " + JsonString(IsoDateText(day.Date)) + ", \"Weekday\": " +
               JsonString(WeekdayName(WeekdayIndex(day.Date.Year, day.Date.Month, day.Date.Day))) +
               ", \"Recorded\": " + (day.Recorded ? "true" : "false") + ", " +
               JsonFigures(day.Recorded ? &day.Totals : nullptr);
      },
      false);
  JsonArray<ChartRow>(
      &out, "Hours", HourRows(history),
      [](const ChartRow& row) {
        // A JSON number may not start with a zero, so the key "07" is read back as 7.
        return "\"Hour\": " + std::to_string(std::stoi(row.Key)) + ", " + JsonFigures(row.Totals);
      },
      false);
  JsonArray<ChartRow>(
      &out, "Weekdays", WeekdayRows(history),
      [](const ChartRow& row) {
        return "\"Weekday\": " + JsonString(row.Key) + ", " + JsonFigures(row.Totals);
      },
      false);
  JsonArray<ChartRow>(
      &out, "Nodes", NodeRows(history),
      [](const ChartRow& row) { return "\"Node\": " + row.Key + ", " + JsonFigures(row.Totals); },
      false);
  // The closing array of the object, so `last` is true and no comma follows it.
  JsonArray<ChartRow>(
      &out, "Callers", CallerRows(history, history.Callers.size()),
      [](const ChartRow& row) {
        return "\"UserName\": " + JsonString(row.Key) + ", " + JsonFigures(row.Totals);
      },
      true);
  out += "}\n";
  return out;
}

std::string HistoryHtml(const CallHistory& history, std::string_view board) {
  const std::string boardName = Cp437ToUtf8(board);
  // Left unescaped here, as it is escaped at both places that write it, the title element and the
  // heading.
  const std::string title = (boardName.empty() ? std::string("Calls") : "Calls of " + boardName) +
                            ", " + RangeText(history);
  // Styles and charts are written into the page itself, so it works as a single file. The svg
  // rules reach the charts because these stand inline.
  std::string out =
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<title>" +
      HtmlEscaped(title) +
      "</title>\n"
      "<style>\n"
      "body { margin: 0; padding: 16px; background: #000000; color: #aaaaaa; font-family: "
      "\"DejaVu Sans Mono\", \"Liberation Mono\", Consolas, \"Courier New\", monospace; "
      "font-size: 14px; }\n"
      "h1 { margin: 0 0 8px 0; padding: 6px 10px; font-size: 20px; color: #ffffff; background: "
      "#0000aa; border: 2px solid #555555; }\n"
      "h2 { margin: 20px 0 6px 0; padding: 2px 8px; font-size: 15px; color: #000000; background: "
      "#00aaaa; }\n"
      "svg text { fill: #aaaaaa; font-family: inherit; font-size: 11px; text-anchor: middle; }\n"
      "svg text.value { fill: #ffffff; }\n"
      "svg text.label { text-anchor: end; font-size: 13px; }\n"
      "table { border-collapse: collapse; }\n"
      "th { color: #000000; background: #00aaaa; padding: 2px 8px; }\n"
      "td { padding: 1px 8px; text-align: right; color: #ffffff; }\n"
      "td.day { text-align: left; color: #aaaaaa; }\n"
      "td.none { text-align: left; color: #555555; }\n"
      "</style>\n"
      "</head>\n"
      "<body>\n"
      "<h1>" +
      HtmlEscaped(title) + "</h1>\n<p>" + std::to_string(DayCount(history)) +
      (DayCount(history) == 1 ? " day, " : " days, ") + std::to_string(history.RecordedDays()) +
      " kept: " + std::to_string(history.Total.Calls) + " calls, " +
      std::to_string(history.Total.Minutes) + " minutes, " + AverageText(history.Total) +
      " minutes a call, " + std::to_string(history.Total.Dropped) + " dropped carriers, " +
      std::to_string(history.Total.Callers) + " callers.</p>\n";

  std::vector<SvgBar> dayBars;
  for (const HistoryDay& day : history.Days) {
    // The full date is the key, since day numbers repeat in a range of several months. A day not
    // kept gets a zero bar just like a day without calls; the table further down tells them apart.
    dayBars.push_back({IsoDateText(day.Date), TwoDigit(day.Date.Day), day.Totals.Calls});
  }
  out += "<h2>Calls per day</h2>\n" + ColumnChart("days", dayBars, 24, kDayBars);
  out += "<h2>Calls by hour of log-on</h2>\n" +
         ColumnChart("hours", SvgBarsOf(HourRows(history), true), 28, kHourBars);
  out += "<h2>Calls by weekday</h2>\n" +
         RowChart("weekdays", SvgBarsOf(WeekdayRows(history), false), kWeekdayBars);
  out += "<h2>Calls by node</h2>\n" +
         RowChart("nodes", SvgBarsOf(NodeRows(history), false), kNodeBars);
  out += "<h2>Top callers</h2>\n" +
         RowChart("callers", SvgBarsOf(CallerRows(history, kTopCallers), true), kCallerBars);

  out +=
      "<h2>Day by day</h2>\n<table>\n<tr><th>Day</th><th>Calls</th><th>Minutes</th>"
      "<th>Average</th><th>Dropped</th><th>Callers</th></tr>\n";
  for (const HistoryDay& day : history.Days) {
    out += "<tr><td class=\"day\">" + ShortWeekday(day.Date) + " " + IsoDateText(day.Date) +
           "</td>" +
           (day.Recorded ? HtmlFigures(day.Totals)
                         : std::string("<td class=\"none\" colspan=\"5\">not kept</td>")) +
           "</tr>\n";
  }
  // Total counts a caller once for the whole range, so its Callers figure can be less than the sum
  // of the column above.
  out += "<tr><td class=\"day\">All days</td>" + HtmlFigures(history.Total) + "</tr>\n";
  out += "</table>\n</body>\n</html>\n";
  return out;
}

}  // namespace visitlog::viewer
