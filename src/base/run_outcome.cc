#include "base/run_outcome.h"

#include <cstdio>
#include <cstdlib>

#include "base/text_rules.h"
#include "platform/failure.h"
#include "platform/host_text.h"
#include "platform/run_log.h"
#include "platform/time_zone.h"

namespace visitlog {

namespace {

std::string HostTime(const RunOutcome& o) {
  return TwoDigits(o.HostHour) + ":" + TwoDigits(o.HostMinute);
}

// A drop file whose caller was not recorded is gone after a completed run
// under -k, as after every other: the sysop is told, since the file that
// showed the call is no longer there to look at.
std::string DropFileDeletedText(const RunOutcome& o) {
  return o.DropFileDeleted ? "; -k deleted DOOR.SYS" : "";
}

std::string CallerNotRecorded(const RunOutcome& o) {
  switch (o.Caller) {
    case CallerResult::Stale:
      return "caller " + o.CallerName + " not recorded: DOOR.SYS gives " +
             StaleCallText(o.LogoffLine, o.HostHour, o.HostMinute, TimeZoneInUse()) +
             "; run the door right after the call, and " + TimeZoneAdvice() +
             DropFileDeletedText(o);
    case CallerResult::NoDropFile:
      return "no caller recorded: no DOOR.SYS in the current directory" +
             FailurePlaceText(o.MissingDropFile);
    case CallerResult::NoCaller:
      return "no caller recorded: DOOR.SYS names no caller (its user name line is empty)" +
             DropFileDeletedText(o);
    case CallerResult::AlreadyRecorded:
      return "caller " + o.CallerName + " already recorded: the store holds the same call " +
             "(node, log-on, log-off " + o.LogoffLine + ", name and number of calls), so " +
             "nothing was added" + DropFileDeletedText(o);
    case CallerResult::Recorded:
      // After a report the sysop may run the door again: the call is in
      // the store, and a second run within the two minutes adds nothing.
      if (o.Report.empty()) return "";
      return "caller " + o.CallerName + " was recorded before the report; a run again does " +
             "not record the call twice";
    default:
      return "";
  }
}

std::string ExclusionListNotReadText(const RunOutcome& o) {
  return "exclusion list not read: " + o.ExclusionListNotRead;
}

}  // namespace

std::string StaleCallText(std::string_view logoffLine, int hostHour, int hostMinute,
                          std::string_view zone) {
  // The pieces by position, as the two-minute rule takes them.
  const auto piece = [&](size_t start) {
    return start < logoffLine.size() ? RoundToInt32(NumberFromText(logoffLine.substr(start, 2)))
                                     : 0;
  };
  const int hour = piece(0);
  const int minute = piece(3);
  const std::string line = "the log-off time " + std::string(logoffLine);
  const std::string host = "the host's time " + TwoDigits(hostHour) + ":" + TwoDigits(hostMinute) +
                           " in " + std::string(zone);
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) {
    return line + ", which is no time of day (" + host + ")";
  }
  // How long before the host's time of day the log-off was, across midnight
  // when it was later in the day: up to half a day it is a call that ended
  // before the run, beyond that one that ends after it.
  int before = (hostHour * 60 + hostMinute) - (hour * 60 + minute);
  if (before < 0) before += 24 * 60;
  if (before <= 12 * 60) return line + ", more than 2 minutes before " + host;
  return line + ", later than " + host + " (a board's clock may be at most 2 minutes ahead)";
}

RunOutcome& TheRunOutcome() {
  static RunOutcome outcome;
  return outcome;
}

std::vector<std::string> SysopMessages(const RunOutcome& o) {
  std::vector<std::string> lines;
  if (!o.Report.empty()) lines.push_back(o.Report + FailurePlaceText(o.ReportFailure));
  std::string caller = CallerNotRecorded(o);
  if (!caller.empty()) lines.push_back(caller);
  if (!o.ExclusionListNotRead.empty()) {
    lines.push_back(ExclusionListNotReadText(o) +
                    (o.CallsListed >= 0 ? "; the display file lists the callers it names" : ""));
  }
  for (std::string& line : lines) line.insert(0, "visitlog: ");
  return lines;
}

std::string OutcomeSummary(const RunOutcome& o) {
  if (o.Help) return "help shown";
  if (o.CommandLineError != 0) return "command-line error " + std::to_string(o.CommandLineError);
  std::string caller;
  switch (o.Caller) {
    case CallerResult::Recorded:
      caller = "recorded " + o.CallerName;
      break;
    case CallerResult::Stale:
      caller = "not recorded: " + o.CallerName + " stale, log-off " + o.LogoffLine + ", host " +
               HostTime(o);
      break;
    case CallerResult::NoDropFile:
      caller = "not recorded: no DOOR.SYS";
      break;
    case CallerResult::NoCaller:
      caller = "not recorded: DOOR.SYS names no caller";
      break;
    case CallerResult::AlreadyRecorded:
      caller = "not recorded: " + o.CallerName + " already recorded";
      break;
    case CallerResult::NotReached:
      caller = "not recorded";
      break;
  }
  if (!o.ExclusionListNotRead.empty()) caller += "; " + ExclusionListNotReadText(o);
  if (!o.Report.empty()) caller += "; report " + o.Report + FailurePlaceText(o.ReportFailure);
  if (o.Halted) caller += "; halted by ESC";
  return caller;
}

std::string RunLogLine(const RunOutcome& o, const LocalDateTime& t, double seconds) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", t.Year, t.Month, t.Day,
                t.Hour, t.Minute, t.Second);
  char took[32];
  std::snprintf(took, sizeof took, "%.3f s", seconds);
  std::string listed =
      o.CallsListed < 0 ? std::string("no listing") : std::to_string(o.CallsListed) + " listed";
  return std::string(stamp) + " node " + std::to_string(o.Node) + " | " + OutcomeSummary(o) +
         " | " + listed + " | " + took + "\n";
}

void LeaveSysopMessages(const LocalDateTime& started, double seconds) {
  const RunOutcome& outcome = TheRunOutcome();
  // Both streams and the run log in the host's one form of text.
  std::string lines;
  for (const std::string& line : SysopMessages(outcome)) lines += line + "\n";
  if (!lines.empty()) WriteStandardError(lines);
  const char* logPath = std::getenv(kRunLogSetting);
  if (logPath == nullptr || *logPath == '\0') return;
  if (FileFailure failure =
          AppendRunLogLine(logPath, HostText(RunLogLine(outcome, started, seconds)))) {
    WriteStandardError("visitlog: cannot add to the run log " + std::string(logPath) + " (" +
                       kRunLogSetting + "): " + failure.Reason + "\n");
  }
}

}  // namespace visitlog
