// The caller store VISITLOG.DAT for sysops' own statistics: the records of
// the day that its header counts, as a table, CSV or JSON, one row or object
// per call, texts turned from code page 437 into UTF-8.
//
// Fields, by name: Date (the store's day, ISO 8601 "2026-12-22"; empty or
// null when its key names no date), Node, LogonTime, LogoffTime ("14:02";
// a stored number that is no time of day as that number), UserName, From, UserTag (trailing blanks
// removed), Speed (0 is a local log-on), EcFlag (one character), CarrierDropped (true when the
// carrier byte is 255), CallCount.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/calendar.h"
#include "store/store_format.h"

namespace visitlog::viewer {

struct StoreListing {
  bool HasHeader = false;  // the file holds the whole 12-byte header
  StoreHeader Header;
  std::vector<CallerRecord> Records;  // those the header counts and the file holds
  std::optional<CivilDate> Date;      // the day the header's key names
  // What does not add up (truncated file, odd version, negative count), one
  // sentence each, for standard error.
  std::vector<std::string> Notes;
};

// Never fails: a short or odd file gives what is there and notes. The day
// key's two-digit year is read near `thisYear` (DateOfDayKey).
StoreListing ReadStoreListing(std::string_view bytes, int thisYear);
// Whether the file is a caller store at all: the whole header with the
// store's version (a display file or anything else is not).
bool IsCallerStore(const StoreListing& listing);

// One aligned row per call under a line of column names, for people.
// Within 79 columns on an 80-column screen: the name, the town and the tag
// cut to the widths below (a cut text ends in "~"), unless `wide`, which
// gives every field whole (110 columns).
std::string StoreTable(const StoreListing& listing, bool wide = false);
inline constexpr size_t kTableNameWidth = 17;
inline constexpr size_t kTableFromWidth = 15;
inline constexpr size_t kTableTagWidth = 7;
// A header line, then one line per call; lines end in LF; fields holding a
// comma, a quote, a line end or a blank at either end are quoted. UTF-8
// without a byte-order mark: HostCsvText gives the host's spreadsheets'
// form.
std::string StoreCsv(const StoreListing& listing);
// An array of objects, one per call, one per line.
std::string StoreJson(const StoreListing& listing);

// "14:02" for 1402; a number that is no time of day as that number.
std::string TimeText(int hhmm);

// Helpers, exposed for tests.
std::string CsvField(std::string_view utf8);
std::string JsonString(std::string_view utf8);

}  // namespace visitlog::viewer
