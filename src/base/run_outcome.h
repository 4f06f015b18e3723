// What a run did, gathered as it goes: the one record behind the lines a run
// leaves on standard error once the console is restored (only when it did
// not do its whole job) and behind the line it adds to the opt-in run log.
// Nothing here is written into a board file.
#pragma once

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/failure.h"

namespace visitlog {

struct RunOutcome {
  // The capture's own words (store/capture_outcome.h), handed in as the run
  // ends: its line for standard error ("" for none) and its piece of the
  // run log's line.
  std::string CallerMessage;
  std::string CallerSummary;
  // The store's words on a day it kept (store/day_outcome.h) when it
  // started afresh, for standard error and the run log alike ("" for none).
  std::string DayMessage;
  int Node = 0;  // as WCNODEID gives it, then as the run resolved it; 0 unknown
  // What kept a VISITLOG.NOT that is there from being read ("" when it was
  // read or is not there): the run went on without it.
  std::string ExclusionListNotRead;
  int CallsListed = -1;  // -1: the listing was not reached
  // Under -k: the delete of DOOR.SYS that failed (the file stayed), or none.
  FileFailure DropFileNotDeleted;
  // A report that ended the run: its own line, and the failure behind it
  // with the host path tried and why.
  std::string Report;
  FileFailure ReportFailure;
  int CommandLineError = 0;
  std::string CommandLineErrorText;  // the error's own message
  bool Help = false;
  bool Halted = false;
  bool Completed = false;
};

// The run's one record.
RunOutcome& TheRunOutcome();

// The lines for standard error: none for a run that did its whole job.
std::vector<std::string> SysopMessages(const RunOutcome& outcome);
// What happened, in a few words, for the run log ("recorded", "not recorded:
// ...", "report: ...").
std::string OutcomeSummary(const RunOutcome& outcome);
// One line of the run log, its line end included.
std::string RunLogLine(const RunOutcome& outcome, const LocalDateTime& started, double seconds);

// The host setting that names the run log.
inline constexpr char kRunLogSetting[] = "VISITLOG_LOG";

// After the console is restored: writes SysopMessages to standard error and,
// when the setting names a file, appends the run's line to it.
void LeaveSysopMessages(const LocalDateTime& started, double seconds);

}  // namespace visitlog
