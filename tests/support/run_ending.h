// In-process tests of the paths that end a run: the step runs until it
// returns or ends the run (RunEnded), and the report that ended it is shown
// as the run shows it, on the virtual clock, so a report's ten-second pause
// passes at once and is still measured.
#pragma once

#include <string>

#include "base/error_handling.h"
#include "base/run_outcome.h"
#include "console/report_screen.h"
#include "support/virtual_clock.h"

namespace visitlog::test_support {

// A report's pause, less what adding up the virtual clock's small steps may lose.
inline constexpr double kReportPause = 10.0 - 1e-6;

struct Ending {
  bool Ended = false;  // the step ended the run
  ReportKind Report = ReportKind::None;
  double Paused = 0;  // seconds the program paused meanwhile (virtual clock)
};

template <typename Step>
Ending RunUntilItEnds(Step step) {
  Ending ending;
  const double before = VirtualSecondsSlept();
  try {
    step();
  } catch (const RunEnded& ended) {
    ending.Ended = true;
    ending.Report = ended.Report;
    ShowReport(ended.Report, TheRunOutcome().Report);
  }
  ending.Paused = VirtualSecondsSlept() - before;
  return ending;
}

// What the console showed, then "ended" or "returned" and the retry counter.
inline std::string EndingText(const std::string& out, const Ending& ending) {
  return out + (ending.Ended ? "ended" : "returned") + " counter " + std::to_string(RetryCounter());
}

}  // namespace visitlog::test_support
