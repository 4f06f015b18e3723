// Whether the terminal can show colours, for the choice of the screen's
// colour set and of the pager's form: there is no video adapter to ask, so
// the user's wish (NO_COLOR) and, on POSIX hosts, the terminal's description
// (TERM and its terminfo entry) decide. Every Windows console shows the 16
// PC colours and Windows has no terminfo: there NO_COLOR alone decides.
#pragma once

#include <optional>
#include <string_view>

namespace visitlog {

// The "colors" number of the terminfo entry `term`, found where the curses
// library looks ($TERMINFO, ~/.terminfo, $TERMINFO_DIRS, /etc/terminfo,
// /lib/terminfo, /usr/share/terminfo); -1 when the entry has none; empty
// when there is no readable entry (always so on Windows).
std::optional<int> TerminfoColours(std::string_view term);

// False when NO_COLOR is set and not empty or, on POSIX hosts, when TERM is
// unset, empty or "dumb"; true otherwise. The terminfo entry is not asked
// (the pager's rule, as its manual gives it).
bool ColoursAllowed();

// ColoursAllowed, and on POSIX hosts TERM's terminfo entry has 8 colours or
// more, or there is no terminfo entry for TERM here.
bool TerminalShowsColour();

}  // namespace visitlog
