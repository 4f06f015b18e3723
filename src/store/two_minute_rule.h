// The two-minute rule: a call is recorded only when the run comes right
// after it, judged by DOOR.SYS's log-off time against the host's time of
// day; and the words that tell the sysop why a call was left out.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"

namespace visitlog {

// More minutes than this since the log-off time make the call stale; a
// board's clock this many minutes ahead of the host's still passes.
inline constexpr int kStaleMinutes = 2;

// True when more than kStaleMinutes minutes have passed since the log-off
// time line (counted in minutes of the time of day, as hh:mm, the pieces
// taken by position; within the hour a later log-off passes), unless the
// host's clock showed that minute in one of the kStaleMinutes real minutes
// before `now` or shows it in one of those after.
bool IsStaleCall(std::string_view logoffLine, const LocalDateTime& now);

// Why the rule left a call out, as the sysop reads it, from the log-off
// time line and the host's time of day in `zone`: "the log-off time 14:31,
// more than 2 minutes before the host's time 14:40 in ...", or "..., later
// than the host's time ..." for a log-off later in the day than the host's
// time, or "..., which is no time of day (...)".
std::string StaleCallText(std::string_view logoffLine, int hostHour, int hostMinute,
                          std::string_view zone);

// True when the log-off time line is a time of day later than the host's
// time (more than half a day before it, across midnight): a call that, by
// the host's clock, ends in the future. No board writes that; a host that
// keeps another time zone than the board's does see it, and every run then
// loses its caller.
bool LogoffAheadOfHost(std::string_view logoffLine, int hostHour, int hostMinute);

}  // namespace visitlog
