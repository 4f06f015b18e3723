// DOOR.SYS and activity logs as the board writes them, for the tests of the
// drop-file reader and of the capture: the lines and bytes come from the
// test's own numbers, not from the program's.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace visitlog::test_support {

// DOOR.SYS of `lineCount` lines (52 as the board writes it), each ending in
// CR LF: a caller who logged off at 14:33, with the given lines set by
// number over those.
inline std::string DropFileBytes(const std::vector<std::pair<int, std::string>>& lines,
                                 int lineCount = 52) {
  std::vector<std::string> text(static_cast<size_t>(lineCount));
  const std::vector<std::pair<int, std::string>> defaults = {
      {1, "COM1:"}, {2, "14400"}, {4, "1"},  {10, "JOHN DOE"}, {11, "Springfield, IL"},
      {16, "12"},   {26, "1"},    {38, "Y"}, {44, "14:02"},    {45, "14:33"},
  };
  for (const auto& [number, value] : defaults) {
    if (number <= lineCount) text[static_cast<size_t>(number - 1)] = value;
  }
  for (const auto& [number, value] : lines) text[static_cast<size_t>(number - 1)] = value;
  std::string bytes;
  for (const std::string& line : text) bytes += line + "\r\n";
  return bytes;
}

// An activity log of `size` bytes whose tail is `ending`, the rest filler lines.
inline std::string ActivityLogBytes(size_t size, const std::string& ending) {
  std::string bytes;
  while (bytes.size() + ending.size() < size) bytes += "14:05 Read messages\r\n";
  bytes.resize(size - ending.size(), '.');
  return bytes + ending;
}

}  // namespace visitlog::test_support
