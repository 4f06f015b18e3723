// The few days of the call history's tests, from the tests' own table.
#pragma once

#include <string>

#include "sample_board.h"

namespace visitlog::viewer {

inline tools::SampleRecord Call(int node, int logon, int logoff, const std::string& name,
                                bool dropped = false) {
  tools::SampleRecord r;
  r.Node = node;
  r.LogonTime = logon;
  r.LogoffTime = logoff;
  r.UserName = name;
  r.Dropped = dropped;
  return r;
}

// Three days of the tests' own, 2026-12-20 (a Sunday) to 2026-12-22, the
// 21st not kept.
//   20th: John 14:02-14:31 (29 min) node 1, john (the same caller) 23:50-00:10
//         (20 min, over midnight) node 2, dropped; Ann 09:00-09:00 (0 min) node 1
//   22nd: Ann 09:15-10:15 (60 min) node 3; Bob with times 2400-0100 (no time
//         of day: a call without minutes, no hour) node 1, dropped
inline std::string ArchiveOf20th() {
  return tools::StoreBytes(tools::DayKeyOf(2026, 12, 20),
                           {Call(1, 1402, 1431, "John Doe"), Call(2, 2350, 10, "JOHN DOE", true),
                            Call(1, 900, 900, "Ann Smith")});
}
inline std::string ArchiveOf22nd() {
  return tools::StoreBytes(tools::DayKeyOf(2026, 12, 22),
                           {Call(3, 915, 1015, "Ann Smith"), Call(1, 2400, 100, "Bob", true)});
}

}  // namespace visitlog::viewer
