// What the whole-run benchmarks set up on a sample board: a caller store of
// today with many records, a DOOR.SYS whose caller has just logged off (so
// each run records a call, as on the board), and the size of the display
// file's caller lines, which the floor programs copy.
#pragma once

#include <string>

#include "sample_board.h"

namespace visitlog::tools {

// A store of today with `records` records: three callers of nodes 1 to 3
// in turn, each listed.
std::string TodayStoreBytes(int records);
// A store of yesterday with `records` records, no two of them alike (each
// caller's name and log-on minute its own), as a busy day leaves it.
std::string YesterdayStoreBytes(int records);
// A DOOR.SYS on `node` whose caller (of that name) logged off this minute.
void WriteFreshDoorSys(const SampleBoard& board, int node,
                       const std::string& name = SampleCaller().Name);
// The length of the display file's first caller line, CR LF included (the
// four header lines come first); 2 when there is none.
long CallerLineBytes(const std::string& displayPath);

}  // namespace visitlog::tools
