// Text for people as this host writes it where it is not a console: the
// door's plain standard output, its lines on standard error, the run log,
// the viewer's text forms. The program makes such texts in UTF-8 with lines
// ended by "\n"; each host has one form for them, so a board's log that
// takes both streams (">> DOOR1.LOG 2>&1") and the run log read alike.
//
// POSIX: UTF-8 and "\n", as made. Windows: lines ended by CR LF, in the
// console's output code page (the system's OEM code page when the program
// has no console, 437 when neither is known), as Windows programs write;
// a character that code page has no byte for, and a control character,
// is written as "?", never as a byte a terminal or printer would act on.
#pragma once

#include <string>
#include <string_view>

namespace visitlog {

std::string HostText(std::string_view text);

// A CSV file (UTF-8, "\n" line ends) in the form this host's spreadsheets
// open with the right letters: POSIX as made; Windows with a UTF-8
// byte-order mark (without one Excel reads the file in the ANSI code page)
// and CR LF line ends.
std::string HostCsvText(std::string_view csv);

// Writes `text` (UTF-8, "\n" line ends) to standard error at once: to a
// console as its characters, elsewhere as HostText gives it.
void WriteStandardError(std::string_view text);
// The same on standard output, for a report made of host text (--check).
void WriteStandardOutput(std::string_view text);

}  // namespace visitlog
