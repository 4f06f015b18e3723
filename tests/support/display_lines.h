// The lines of a display file as the tests read them: split at CR LF, the
// line ends left out. A last line without its CR LF is marked, so a file cut
// in the middle of a line never passes for a whole one.
#pragma once

#include <string>
#include <vector>

namespace visitlog::test_support {

inline std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(start) + "<no line end>");
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace visitlog::test_support
