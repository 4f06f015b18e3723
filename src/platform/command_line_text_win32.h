// The Windows half of the command line's text, open to tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace visitlog {

// The text after the program name of a raw Windows command line, as code
// page 437 bytes: quoting and blanks as typed, only the blanks before the
// first word dropped.
std::string ArgumentsOfCommandLine(std::wstring_view line);

// The words after the program name of a raw Windows command line, split by
// the C runtime's rule (blanks and tabs part words outside quotes; a
// backslash escapes a quote; two quotes within quotes are one), as code
// page 437 bytes.
std::vector<std::string> WordsOfCommandLine(std::wstring_view line);

}  // namespace visitlog
