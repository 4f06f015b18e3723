// The keyboard: keys taken without echo, as they come or waited for. On
// POSIX hosts from the controlling terminal, whose settings are restored on
// every end of the run; SIGINT, SIGTERM and SIGHUP restore them too and then
// end the program by the signal, as it would have ended without the
// handler. On Windows from the console's input; Ctrl-C, Ctrl-Break and the
// console's closing give the console back before the program ends.
#pragma once

#include <string_view>

namespace visitlog {

inline constexpr int kEscapeKey = 27;
// The one key that a cursor or function key's escape sequence gives.
inline constexpr int kExtendedKey = 0;

inline constexpr int kControlCKey = 3;

// What Ctrl-C does while the keyboard is taken: it ends the program as it
// would without the keyboard (the door, which a sysop may stop at any
// moment), or it is the key kControlCKey like any other (a pager's prompt,
// where it means "stop here"). On POSIX hosts Ctrl-\ and Ctrl-Z go with it.
enum class ControlC { EndsProgram, IsAKey };

// Puts the controlling terminal, when there is one and this program is in its
// foreground, into key-at-a-time mode without echo (no wait for a key).
void KeyboardStart(ControlC controlC = ControlC::EndsProgram);
// Takes one waiting key; false when none is waiting (always so without a
// terminal). A lone ESC is kEscapeKey; "ESC [ ..." and "ESC O x" from a
// cursor or function key are one kExtendedKey.
bool TakeWaitingKey(int* key);
// Waits until a key comes and takes it as TakeWaitingKey does; false when
// none can come: the keyboard was not taken (no terminal, or the program is
// not in its foreground) or its input has ended.
bool WaitForKey(int* key);
// Gives the terminal its settings back; safe to call more than once.
void KeyboardRestore();

// Test seam: bytes as if typed on the terminal.
void KeyboardFeedForTest(std::string_view bytes);

}  // namespace visitlog
