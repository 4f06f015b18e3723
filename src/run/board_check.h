// visitlog --check: what a run started here with the same display name and
// switches would use, found by the readers and the rules a run uses,
// touching nothing (board files are read without a lock, and what a run
// would open for writing is only asked of the host, with the account's own
// rights). A problem is what would make the next run fail, end in a report
// or lose its caller, one line with its fix; a note is worth knowing but
// harms no run (no DOOR.SYS between calls, a stale one).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace visitlog {

struct CheckReport {
  std::vector<std::string> Lines;     // what a run would use, one fact a line
  std::vector<std::string> Notes;     // "NOTE: ..."
  std::vector<std::string> Problems;  // "PROBLEM: ...; fix: ..."
  // Why the check stopped before the end ("" when it went through): a
  // file it needs that another process holds now, which it leaves alone.
  std::string Unfinished;
};

// `boardLine` is the command line after "--check" (as the board would pass
// it; empty gives a display file named TODAY); `now` is the host's time.
CheckReport CheckBoard(std::string_view boardLine, const LocalDateTime& now);

// Prints the report on the console; returns the exit status (0: no problem,
// notes or not; 1: a problem, or a check that could not go to the end).
int RunBoardCheck(std::string_view boardLine);

}  // namespace visitlog
