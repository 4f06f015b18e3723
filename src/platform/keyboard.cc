#include "platform/keyboard.h"

namespace visitlog {

// Placeholder until the terminal keyboard lands: no key is ever waiting.
void KeyboardStart() {}
bool TakeWaitingKey(int* /*key*/) {
  return false;
}
void KeyboardRestore() {}

}  // namespace visitlog
