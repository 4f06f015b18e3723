// Keys from the bytes a terminal sends, the same on every host: a lone ESC
// is the ESC key, a cursor or function key's escape sequence is one
// kExtendedKey.
#include "platform/keyboard.h"

#include <string>

#include "platform/keyboard_host.h"

namespace visitlog {

namespace {

std::string waiting;  // bytes read from the keyboard, not yet taken as keys

// The length of the escape sequence at the start of `bytes` ("ESC [" or "ESC O").
size_t SequenceLength(const std::string& bytes) {
  if (bytes[1] == 'O') return bytes.size() < 3 ? bytes.size() : 3;
  size_t i = 2;
  // Parameter and intermediate bytes, then one final byte.
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) >= 0x20 &&
         static_cast<unsigned char>(bytes[i]) <= 0x3f) {
    ++i;
  }
  if (i < bytes.size()) ++i;
  return i;
}

}  // namespace

void KeyboardStart(ControlC controlC) {
  keyboard_host::Start(controlC);
}

bool TakeWaitingKey(int* key) {
  keyboard_host::ReadWaitingBytes(waiting);
  if (waiting.empty()) return false;
  unsigned char first = static_cast<unsigned char>(waiting[0]);
  if (first == kEscapeKey && waiting.size() == 1) keyboard_host::ReadSequenceRest(waiting);
  if (first == kEscapeKey && waiting.size() >= 2 && (waiting[1] == '[' || waiting[1] == 'O')) {
    waiting.erase(0, SequenceLength(waiting));
    *key = kExtendedKey;
    return true;
  }
  waiting.erase(0, 1);
  *key = first;
  return true;
}

bool WaitForKey(int* key) {
  while (!TakeWaitingKey(key)) {
    if (!keyboard_host::WaitForBytes(waiting)) return false;
  }
  return true;
}

void KeyboardRestore() {
  keyboard_host::Restore();
  waiting.clear();
}

void KeyboardFeedForTest(std::string_view bytes) {
  waiting.append(bytes);
}

}  // namespace visitlog
