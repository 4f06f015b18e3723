// The run log as a test reads it after many nodes wrote to it: each node's
// whole lines, the starts of its lines (whole or not), and every line that
// is not one node's whole line (glued behind another, cut, or a piece).
#pragma once

#include <string>
#include <vector>

namespace visitlog::test_support {

// Node n's caller in the run-log races, whose name every line of that node
// carries: "Caller A" for node 1, and on.
std::string RaceCallerName(int node);

struct RunLogTally {
  explicit RunLogTally(int nodes) : WholeLines(nodes + 1), Starts(nodes + 1) {}
  std::vector<int> WholeLines;
  // A line glued behind another node's piece is still there in part, a line
  // cut away is not.
  std::vector<int> Starts;
  int BrokenLines = 0;
  std::vector<std::string> Broken;  // the first few, to show
  bool EndsWithLineEnd = true;
};

// Lines end in LF or CR LF (a Windows node's); a whole line has one time
// stamp, at its start, the node's own caller, and the listing and run time
// at its end.
RunLogTally ReadRunLog(const std::string& log, int nodes);

}  // namespace visitlog::test_support
