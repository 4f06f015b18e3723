// The Windows half of the command line's text, open to tests.
#pragma once

#include <string>
#include <string_view>

namespace visitlog {

// The text after the program name of a raw Windows command line, as code
// page 437 bytes: quoting and blanks as typed, only the blanks before the
// first word dropped.
std::string ArgumentsOfCommandLine(std::wstring_view line);

}  // namespace visitlog
