// What a run did with a store of another day when it started the store
// afresh: the day kept, its calls, where, and what was taken back, and the
// words for the sysop (its line on standard error and its piece of the run
// log's line). The run hands them to its outcome (base/run_outcome.h) as text.
#pragma once

#include <cstdint>
#include <string>

namespace visitlog {

struct StoreStartedAfresh {
  bool Found = false;            // the store was found to hold another day's calls
  bool Done = false;             // and was started afresh
  int32_t FromDay = 0;           // the day the store held
  int32_t ToDay = 0;             // the day it holds now
  bool ArchiveOff = false;       // the archive is switched off: nothing was kept
  bool NotADay = false;          // the header names no day (another version): nothing kept
  int64_t Calls = 0;             // the store's records of its day
  int64_t Added = 0;             // of them new to the archive
  std::string KeptIn;            // the archive's host path ("" when no call was kept)
  std::string KeptName;          // the archive's file name (VLyymmdd.DAT)
  bool NodeDateEarlier = false;  // the store's day is later than this node's date
  int64_t TakenBack = 0;         // records of today's archive taken back into the store
  std::string TakenBackFrom;     // that archive's host path
  bool TakenBackLeft = false;    // that archive could not be removed afterwards
};

// The one line for standard error and the run log on a start afresh that
// kept a day or took one back, or on a day that a report (`reported`) kept
// from being kept; "" when there is nothing to tell (a new or empty store,
// a day without a call, the archive off).
std::string AfreshMessage(const StoreStartedAfresh& afresh, bool reported);

}  // namespace visitlog
