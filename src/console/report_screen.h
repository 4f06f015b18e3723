// The screens of the reports that end a run, shown once the run has ended
// and its files are closed: the cannot-access and the unguarded line below
// what was printed, the error line in red on a cleared screen for ten
// seconds, and the pause the command line's error waits too.
#pragma once

#include <string_view>

#include "base/error_handling.h"

namespace visitlog {

// How long the error line and the command line's error stay on the screen.
inline constexpr int kReportPauseSeconds = 10;

// Shows the report of kind `kind` whose line is `text`; nothing for
// ReportKind::None.
void ShowReport(ReportKind kind, std::string_view text);

// Pauses `seconds` seconds on the monotonic clock (a pause lasts its full
// length across midnight); no key ends it, the timer event is served.
void WaitSeconds(int seconds);

}  // namespace visitlog
