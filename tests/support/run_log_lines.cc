/*
 * Sorts every line of a run log into one node's whole lines or the broken ones, and separately
 * counts the time stamps found anywhere in a line.
 */
#include "support/run_log_lines.h"

#include <regex>

namespace visitlog::test_support {

std::string RaceCallerName(int node) {
  // Node 3 gives "Caller C"; the letters last up to node 26.
  return "Caller " + std::string(1, static_cast<char>('A' + node - 1));
}

RunLogTally ReadRunLog(const std::string& log, int nodes) {
  static const std::regex whole(
      R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d node (\d+) \| (.+) \| (\d+ listed|no listing) \| )"
      R"(\d+\.\d{3} s\r?)");
  static const std::regex stamp(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d node (\d+) \|)");
  RunLogTally tally(nodes);
  tally.EndsWithLineEnd = log.empty() || log.back() == '\n';
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(start, end - start);
    start = end + 1;
    std::smatch parts;
    int stamps = 0;
    for (auto at = std::sregex_iterator(line.begin(), line.end(), stamp);
         at != std::sregex_iterator(); ++at) {
      ++stamps;
      const int node = std::stoi((*at)[1].str());
      // Two lines glued together, from nodes 1 and 2, add a start to each node but only one broken
      // line.
      if (node >= 1 && node <= nodes) ++tally.Starts[static_cast<size_t>(node)];
    }
    int node = 0;
    // The caller part of the pattern could swallow a second stamp, hence the count. Otherwise node
    // stays 0, which the range check below sends to the broken lines.
    if (stamps == 1 && std::regex_match(line, parts, whole)) node = std::stoi(parts[1].str());
    if (node >= 1 && node <= nodes &&
        parts[2].str().find(RaceCallerName(node)) != std::string::npos) {
      ++tally.WholeLines[static_cast<size_t>(node)];
    } else {
      ++tally.BrokenLines;
      if (tally.Broken.size() < 5) tally.Broken.push_back(line);
    }
  }
  return tally;
}

}  // namespace visitlog::test_support
