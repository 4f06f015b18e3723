// What the Windows half of the keyboard (keyboard_win32.cc) offers its
// tests beyond keyboard.h: a console key event as the byte the key decoding
// takes (keyboard.cc): the key's character, 27 for ESC, 0 (kExtendedKey) for
// a cursor or function key, which has no character.
#pragma once

#include <windows.h>

namespace visitlog {

// False for events that are no key press: a key let go, or a key that only
// changes others (shift, control, alt, the lock keys).
bool KeyEventByte(const KEY_EVENT_RECORD& key, char* byte);

}  // namespace visitlog
