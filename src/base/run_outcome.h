// What a run did, gathered as it goes: the one record behind the lines a run
// leaves on standard error once the console is restored (only when it did
// not do its whole job) and behind the line it adds to the opt-in run log.
// Nothing here is written into a board file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/failure.h"

namespace visitlog {

// What became of the caller in DOOR.SYS.
enum class CallerResult {
  NotReached,  // the run ended before the capture
  Recorded,
  NoDropFile,       // DOOR.SYS missing (or its directory)
  NoCaller,         // DOOR.SYS names nobody (an empty name line)
  Stale,            // the log-off time is more than two minutes old
  AlreadyRecorded,  // the store holds the same call already (nothing appended)
};

struct RunOutcome {
  CallerResult Caller = CallerResult::NotReached;
  std::string CallerName;  // as recorded or as it would have been
  std::string LogoffLine;  // DOOR.SYS's log-off time line (a stale call)
  int HostHour = 0;        // the host's time the call was judged against
  int HostMinute = 0;
  bool DropFileDeleted = false;  // -k deleted DOOR.SYS at the end of the run
  FileFailure MissingDropFile;   // NoDropFile: the open that failed, where and why
  int Node = 0;
  // What kept a VISITLOG.NOT that is there from being read ("" when it was
  // read or is not there): the run went on without it.
  std::string ExclusionListNotRead;
  int CallsListed = -1;  // -1: the listing was not reached
  // A report that ended the run: its own line, and the failure behind it
  // with the host path tried and why.
  std::string Report;
  FileFailure ReportFailure;
  int CommandLineError = 0;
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

// Why the two-minute rule left a call out, as the sysop reads it, from
// DOOR.SYS's log-off time line and the host's time of day in `zone`: "the
// log-off time 14:31, more than 2 minutes before the host's time 14:40 in
// ...", or "..., later than the host's time ..." for a log-off later in
// the day than the host's time, or "..., which is no time of day (...)".
std::string StaleCallText(std::string_view logoffLine, int hostHour, int hostMinute,
                          std::string_view zone);

// The host setting that names the run log.
inline constexpr char kRunLogSetting[] = "VISITLOG_LOG";

// After the console is restored: writes SysopMessages to standard error and,
// when the setting names a file, appends the run's line to it.
void LeaveSysopMessages(const LocalDateTime& started, double seconds);

}  // namespace visitlog
