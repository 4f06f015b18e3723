#include "platform/command_line_text_win32.h"

#include <windows.h>

#include "platform/command_line_text.h"
#include "platform/wide_text_win32.h"

namespace visitlog {

namespace {

// Where the program name ends in the raw command line, by the rule Windows
// itself uses for it: a quoted name ends at the closing quote, any other at
// the first blank or tab. Then the blanks and tabs before the first word.
size_t ArgumentsStart(std::wstring_view line) {
  size_t at = 0;
  if (!line.empty() && line[0] == L'"') {
    size_t close = line.find(L'"', 1);
    at = close == std::wstring_view::npos ? line.size() : close + 1;
  } else {
    while (at < line.size() && line[at] != L' ' && line[at] != L'\t') ++at;
  }
  while (at < line.size() && (line[at] == L' ' || line[at] == L'\t')) ++at;
  return at;
}

}  // namespace

std::string ArgumentsOfCommandLine(std::wstring_view line) {
  return WideToHostText(line.substr(ArgumentsStart(line)));
}

std::string CommandLineText(int /*argc*/, char** /*argv*/) {
  return ArgumentsOfCommandLine(GetCommandLineW());
}

}  // namespace visitlog
