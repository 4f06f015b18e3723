// The keyboard: keys from the controlling terminal, taken without waiting
// and without echo. The terminal's settings are restored on every end of
// the run, signals included.
#pragma once

namespace visitlog {

inline constexpr int kEscapeKey = 27;

// Puts the controlling terminal (if any) into key-at-a-time mode without echo.
void KeyboardStart();
// Takes one waiting key; false when none is waiting (always so without a terminal).
bool TakeWaitingKey(int* key);
// Gives the terminal its settings back; safe to call more than once.
void KeyboardRestore();

}  // namespace visitlog
