/*
 * Turns the record of one finished run into text for two readers: lines for standard error, and a
 * single line for the optional run log. Other code fills the shared record while the run goes on;
 * the formatting functions here take it by const reference and only build strings.
 * LeaveSysopMessages is the last step, so it must be called once the record is complete, and it
 * alone writes anything out.
 */
#include "base/run_outcome.h"

#include <cstdio>
#include <cstdlib>

#include "base/text_rules.h"
#include "platform/dos_path.h"
#include "platform/failure.h"
#include "platform/host_text.h"
#include "platform/run_log.h"

namespace visitlog {

namespace {

std::string ExclusionListNotReadText(const RunOutcome& o) {
  return "exclusion list not read: " + o.ExclusionListNotRead;
}

}  // namespace

// Built on the first call and handed out by reference, so what a report stores just before it
// throws RunEnded is still there afterwards.
RunOutcome& TheRunOutcome() {
  static RunOutcome outcome;
  return outcome;
}

std::vector<std::string> SysopMessages(const RunOutcome& o) {
  std::vector<std::string> lines;
  if (!o.Report.empty()) lines.push_back(o.Report + FailurePlaceText(o.ReportFailure));
  if (!o.DayMessage.empty()) lines.push_back(o.DayMessage);
  if (!o.CallerMessage.empty()) lines.push_back(o.CallerMessage);
  if (!o.ExclusionListNotRead.empty()) {
    // Zero counts as a listing that was made; only -1, the listing never reached, drops the second
    // half.
    lines.push_back(ExclusionListNotReadText(o) +
                    (o.CallsListed >= 0 ? "; the display file lists the callers it names" : ""));
  }
  if (o.DropFileNotDeleted) {
    lines.push_back("-k could not delete DOOR.SYS" + FailurePlaceText(o.DropFileNotDeleted) +
                    ": DOOR.SYS stayed, and a later run reads its call again");
  }
  for (std::string& line : lines) line.insert(0, "visitlog: ");
  return lines;
}

// Help and a command-line error return at once, so nothing else in the record shows beside them.
// Otherwise the pieces are joined with "; " after the caller's summary.
std::string OutcomeSummary(const RunOutcome& o) {
  if (o.Help) return "help shown";
  if (o.CommandLineError != 0) {
    return o.CommandLineErrorText.empty()
               ? "command-line error " + std::to_string(o.CommandLineError)
               : "command-line error: " + o.CommandLineErrorText;
  }
  std::string caller = o.CallerSummary;
  if (!o.ExclusionListNotRead.empty()) caller += "; " + ExclusionListNotReadText(o);
  if (!o.DayMessage.empty()) caller += "; " + o.DayMessage;
  if (!o.Report.empty()) caller += "; report " + o.Report + FailurePlaceText(o.ReportFailure);
  if (o.DropFileNotDeleted) {
    caller +=
        "; -k could not delete DOOR.SYS, which stayed" + FailurePlaceText(o.DropFileNotDeleted);
  }
  if (o.Halted) caller += "; halted by ESC";
  return caller;
}

// With Node 2, CallsListed -1 and 0.5 seconds the line reads "<date and time> node 2 | <summary> |
// no listing | 0.500 s"; CallsListed 0 gives "0 listed".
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
  // An unset setting and an empty one both mean no run log.
  if (logPath == nullptr || *logPath == '\0') return;
  if (FileFailure failure =
          AppendRunLogLine(logPath, HostText(RunLogLine(outcome, started, seconds)))) {
    // A missing directory is named as missing, whatever the host's words.
    const bool noDirectory = failure.Number == kFileNotFound || failure.Number == kPathNotFound;
    WriteStandardError(
        "visitlog: cannot add to the run log " + HostTextForPeople(logPath) + " (" +
        kRunLogSetting +
        "): " + (noDirectory ? std::string(kRunLogNoDirectoryReason) : failure.Reason) + "\n");
  }
}

}  // namespace visitlog
