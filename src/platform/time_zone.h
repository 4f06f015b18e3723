// The time zone the local time (clock.h) is taken in, in words for the
// sysop's messages. Apart from the clock, so that tests that replace the
// clock still have it.
#pragma once

#include <string>

namespace visitlog {

// POSIX: "TZ=Europe/Berlin (CET, UTC+0100)", or the host's own zone when TZ
// is not set. Windows: the system's zone by its Windows name and its offset
// now ("Windows' time zone W. Europe Standard Time, UTC+01:00"); TZ is not
// used there (under Wine the system's zone is the TZ Wine started with).
std::string TimeZoneInUse();

// What the sysop does when the host keeps another time zone than the board,
// as the end of a sentence ("run the door right after the call, and ..."):
// POSIX "give it the board's time zone in TZ", Windows "set Windows' time
// zone to the board's".
std::string TimeZoneAdvice();

// The help's line on the time zone, in the column of the host settings.
std::string TimeZoneHelpLine();

// "" when the host knows the zone the local time is taken in; else why not,
// for --check. POSIX: a TZ that names no zone file and is no zone rule
// ("TZ=Europe/Berln names no time zone this host knows (no file
// /usr/share/zoneinfo/Europe/Berln, and no rule such as CET-1CEST): the
// local time is taken as UTC"), which the C library takes for UTC without a
// word. Windows: always "", the zone being the system's own.
std::string UnknownTimeZone();

}  // namespace visitlog
