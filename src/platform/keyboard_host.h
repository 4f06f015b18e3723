// The host's half of the keyboard: every function keyboard_posix.cc (the
// controlling terminal) and keyboard_win32.cc (the console's input)
// implement, beneath the key decoding shared by every host (keyboard.cc).
// Keys arrive as bytes as a terminal sends them; only the keyboard files
// include this header.
#pragma once

#include <string>

#include "platform/keyboard.h"

namespace visitlog::keyboard_host {

// Takes the keyboard over (see KeyboardStart); nothing without one.
void Start(ControlC controlC);
// Appends the bytes the keyboard has waiting, without waiting for any.
void ReadWaitingBytes(std::string& waiting);
// Waits until at least one byte is there and appends what is; false when
// no byte can come (no keyboard taken, or its input has ended).
bool WaitForBytes(std::string& waiting);
// After a lone ESC: gives the rest of a key's sequence a moment to arrive.
void ReadSequenceRest(std::string& waiting);
// Gives the keyboard back as it was found; safe to call more than once.
void Restore();

}  // namespace visitlog::keyboard_host
