// The time zone the local time (clock.h) is taken in, in words for the
// sysop's messages. Apart from the clock, so that tests that replace the
// clock still have it.
#pragma once

#include <string>

namespace visitlog {

// POSIX: "TZ=Europe/Berlin (CET, UTC+0100)", or the host's own zone when TZ
// is not set. Windows: the system's zone and its offset; TZ is not used there.
std::string TimeZoneInUse();

}  // namespace visitlog
