// What the Windows half of the pager's terminal (terminal_win32.cc) offers
// its tests beyond terminal.h.
#pragma once

#include "platform/console_device_win32.h"

namespace visitlog {

// Test seam: the pager's output is drawn on `device` as on a console
// (standard output counts as one); null: the real standard output again.
void TerminalUseDeviceForTest(Win32ConsoleDevice* device);

}  // namespace visitlog
