// The program's command line as one text, the way the board hands it over
// (the door), or as words (a sysop's tool, bbsview). On Windows the raw text
// after the program name (GetCommandLine), quoting and blanks as typed; on
// POSIX hosts, where the shell has already split it, the words joined again
// with single blanks.
#pragma once

#include <string>
#include <vector>

namespace visitlog {

std::string CommandLineText(int argc, char** argv);

// The words after the program name, each a text the platform's files and
// paths take (dos_path.h): on POSIX hosts as the shell gave them; on Windows
// the raw command line split the way Windows programs split it, each word
// in code page 437 (a character it has no byte for becomes "?").
std::vector<std::string> CommandLineWords(int argc, char** argv);

}  // namespace visitlog
