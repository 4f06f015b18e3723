// The program's command line as one text, the way the board hands it over.
// On Windows the raw text after the program name (GetCommandLine), quoting
// and blanks as typed; on POSIX hosts, where the shell has already split it,
// the words joined again with single blanks.
#pragma once

#include <string>

namespace visitlog {

std::string CommandLineText(int argc, char** argv);

}  // namespace visitlog
