// visitlog --check: what a run started here with the same display name and
// switches would use, found by the readers a run uses, touching nothing
// (every board file is opened for reading only and without a lock). Each
// problem found is one line with its fix.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace visitlog {

struct CheckReport {
  std::vector<std::string> Lines;     // what a run would use, one fact a line
  std::vector<std::string> Problems;  // "PROBLEM: ...; fix: ..."
};

// `boardLine` is the command line after "--check" (as the board would pass
// it; empty gives a display file named TODAY); `now` is the host's time.
CheckReport CheckBoard(std::string_view boardLine, const LocalDateTime& now);

// Prints the report on the console; returns the exit status (0: no problem).
int RunBoardCheck(std::string_view boardLine);

}  // namespace visitlog
