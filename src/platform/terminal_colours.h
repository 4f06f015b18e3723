// Whether the terminal can show colours, for the choice of the screen's
// colour set: there is no video adapter to ask, so the user's wish
// (NO_COLOR) and, on POSIX hosts, the terminal's description (TERM and its
// terminfo entry) decide. Every Windows console shows the 16 PC colours and
// Windows has no terminfo: there NO_COLOR alone decides.
#pragma once

#include <optional>
#include <string_view>

namespace visitlog {

// The "colors" number of the terminfo entry `term`, found where the curses
// library looks ($TERMINFO, ~/.terminfo, $TERMINFO_DIRS, /etc/terminfo,
// /lib/terminfo, /usr/share/terminfo); -1 when the entry has none; empty
// when there is no readable entry (always so on Windows).
std::optional<int> TerminfoColours(std::string_view term);

// False when NO_COLOR is set and not empty, when TERM is unset, empty or
// "dumb", or when TERM's terminfo entry has fewer than 8 colours; true
// otherwise, also for a terminal without a terminfo entry here. On Windows
// only NO_COLOR counts.
bool TerminalShowsColour();

}  // namespace visitlog
