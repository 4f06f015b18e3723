// What the Windows half of the console (console_win32.cc) offers its tests
// beyond console.h.
#pragma once

#include "platform/console_device_win32.h"

namespace visitlog {

// Test seam: the console draws on `device` while tests capture the console
// as a terminal (ConsoleCaptureForTest); null: such captures draw nowhere.
void ConsoleUseDeviceForTest(Win32ConsoleDevice* device);

}  // namespace visitlog
