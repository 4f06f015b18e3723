// The keyboard: keys taken without waiting and without echo. On POSIX hosts
// from the controlling terminal, whose settings are restored on every end
// of the run; SIGINT, SIGTERM and SIGHUP restore them too and then end the
// program by the signal, as it would have ended without the handler. On
// Windows from the console's input; Ctrl-C, Ctrl-Break and the console's
// closing give the console back before the program ends.
#pragma once

#include <string_view>

namespace visitlog {

inline constexpr int kEscapeKey = 27;
// The one key that a cursor or function key's escape sequence gives.
inline constexpr int kExtendedKey = 0;

// Puts the controlling terminal, when there is one and this program is in its
// foreground, into key-at-a-time mode without echo (no wait for a key).
void KeyboardStart();
// Takes one waiting key; false when none is waiting (always so without a
// terminal). A lone ESC is kEscapeKey; "ESC [ ..." and "ESC O x" from a
// cursor or function key are one kExtendedKey.
bool TakeWaitingKey(int* key);
// Gives the terminal its settings back; safe to call more than once.
void KeyboardRestore();

// Test seam: bytes as if typed on the terminal.
void KeyboardFeedForTest(std::string_view bytes);

}  // namespace visitlog
