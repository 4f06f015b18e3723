// The board's calls over a range of days, for the sysop: the days the
// archive keeps (ARCHIVE\VLyymmdd.DAT beside the caller store, each in the
// store's own format) and the store's own day, summed per day and over the
// range by hour of log-on, weekday, node and caller.
//
// A call's minutes run from its log-on to its log-off time, over midnight
// when the log-off is the earlier (a call that ends the next day); a call
// whose times are no times of day counts as a call without minutes. Callers
// are told apart by their names, case-blind.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "board/calendar.h"
#include "store/store_format.h"

namespace visitlog::viewer {

struct CallTotals {
  int Calls = 0;
  int Minutes = 0;     // of the calls with times of day
  int TimedCalls = 0;  // the calls whose minutes are known
  int Dropped = 0;     // calls that ended by loss of carrier
  int Callers = 0;     // distinct callers
  // Minutes per timed call, 0 without one.
  double AverageMinutes() const { return TimedCalls > 0 ? double(Minutes) / TimedCalls : 0; }
};

// One day of the range; Recorded is false for a day that neither the
// archive nor the store holds (its totals are then unknown, not zero).
struct HistoryDay {
  CivilDate Date;
  bool Recorded = false;
  CallTotals Totals;
};

struct HistoryNode {
  int Node = 0;
  CallTotals Totals;
};

struct HistoryCaller {
  std::string Name;  // code page 437, as stored, trailing blanks removed
  CallTotals Totals;
};

struct CallHistory {
  CivilDate From;
  CivilDate To;
  std::vector<HistoryDay> Days;  // every day from From to To
  CallTotals Total;
  std::array<CallTotals, 24> Hours{};    // by the hour of log-on
  std::array<CallTotals, 7> Weekdays{};  // Sunday first
  std::vector<HistoryNode> Nodes;        // by node number
  std::vector<HistoryCaller> Callers;    // most calls first, then most minutes, then by name
  int RecordedDays() const;
};

// The calls of one day.
struct DayCalls {
  CivilDate Date;
  std::vector<CallerRecord> Records;
};

// Sums the days; days outside the range are left out, a day given twice
// counts once with both days' records.
CallHistory SumHistory(const CivilDate& from, const CivilDate& to,
                       const std::vector<DayCalls>& days);

// The days from `from` to `to` in the archive directory `directory` (a host
// path; its files' names in either case), with the calls of `store` (the
// bytes of the caller store, may be empty) added to its own day: a record
// that both hold (all 77 bytes equal, as the archive keeps it) counts
// once. What does not add up (a file that is not a store, a file holding
// another day than its name's, a truncated one) is told in `notes`, one
// sentence each; such a file counts with what it holds whole, or not at all.
std::vector<DayCalls> ReadHistoryDays(const std::string& directory, const CivilDate& from,
                                      const CivilDate& to, std::string_view store, int thisYear,
                                      std::vector<std::string>* notes);

// Where the board keeps its days, found as the door finds them
// (store/day_archive.h): VISITLOG_ARCHIVE when set (a host directory; "off":
// the board keeps none), else ARCHIVE in the directory of the caller store,
// the board's data path in .\..\..\MAKEWILD.DAT.
struct HistoryPlace {
  std::string Directory;  // host path of the archive, empty when none
  std::string StorePath;  // host path of VISITLOG.DAT, empty when unknown
  std::string BoardName;  // code page 437, from MAKEWILD.DAT
  std::string Problem;    // why the board's places could not be found
  bool ArchiveOff = false;
};
HistoryPlace FindHistoryPlace();

}  // namespace visitlog::viewer
