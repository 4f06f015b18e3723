// The clock of the in-process unit tests, in place of the host's clock (the
// test binary defines every function of platform/clock.h, so the linker never
// takes the host clock from the program's library). The time of day stands
// still at a set moment, and the monotonic clock moves only when the program
// sleeps: a report's 10-second pause and the 2,500 retry pauses pass at
// once, while the program still sees each take its full length.
//
// Tests where real time is the point (another thread or process letting go
// of a lock while the program pauses) live in the real-time test binary,
// files named *_realtime_test.cc.
#pragma once

#include "platform/clock.h"

namespace visitlog::test_support {

// 22 December 2026, 14:34:00: the moment every unit test starts at.
LocalDateTime DefaultVirtualNow();
// The time of day LocalNow gives from now on.
void SetVirtualNow(const LocalDateTime& now);
// Seconds the program has slept on the virtual clock since the test binary
// started; a test takes the difference around what it runs.
double VirtualSecondsSlept();

}  // namespace visitlog::test_support
