// The call history (viewer/call_history.h) for people and programs: a page
// in the board's own display-file form (code page 437 with the board's
// colour codes and bar charts of full and half blocks, shown by the display
// file's renderers), CSV, JSON, and a web page whose charts are inline SVG.
//
// The figures of a group (a day, an hour, a weekday, a node, a caller):
// Calls, Minutes, AverageMinutes (one decimal), DroppedCarriers and
// DistinctCallers. A day that was not kept has no figures: empty in CSV,
// null in JSON, "not kept" on the pages.
#pragma once

#include <string>
#include <string_view>

#include "viewer/call_history.h"

namespace visitlog::viewer {

// How many callers the pages show (CSV and JSON give every caller, ranked).
inline constexpr size_t kTopCallers = 10;

// `board` is the board's name (code page 437), empty when unknown.
std::string HistoryPage(const CallHistory& history, std::string_view board);
// One table: Section (day, total, hour, weekday, node, caller), Key (the
// date, "2026-12-01/2026-12-30", the hour "00" to "23", the weekday's name,
// the node number, the caller's name), then the figures.
std::string HistoryCsv(const CallHistory& history);
// One object: From, To, Board, RecordedDays, Total, and the arrays Days,
// Hours, Weekdays, Nodes and Callers.
std::string HistoryJson(const CallHistory& history, std::string_view board);
// A standalone page, no script, no outside file. Each bar is an SVG rect
// of class "bar" with data-chart, data-key and data-value, its length
// proportional to its value.
std::string HistoryHtml(const CallHistory& history, std::string_view board);

// A bar of `value` against `most` in at most `width` cells of code page
// 437 full blocks, a left half block for the last half cell; at least a
// half block for a value above zero.
std::string BlockBar(int value, int most, int width);

}  // namespace visitlog::viewer
