#include "store/capture_outcome.h"

#include "base/text_rules.h"
#include "platform/failure.h"
#include "platform/time_zone.h"
#include "store/two_minute_rule.h"

namespace visitlog {

namespace {

std::string HostTime(const CaptureOutcome& o) {
  return TwoDigits(o.HostHour) + ":" + TwoDigits(o.HostMinute);
}

// A drop file whose caller was not recorded is gone after a completed run
// under -k, as after every other: the sysop is told, since the file that
// showed the call is no longer there to look at.
std::string DropFileDeletedText(const CaptureOutcome& o) {
  return o.DropFileDeleted ? "; -k deleted DOOR.SYS" : "";
}

}  // namespace

std::string CallerMessage(const CaptureOutcome& o, bool reported) {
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
             "(node, log-on, log-off " + o.LogoffLine + ", name, number of calls, speed, " +
             "town and error-correction mark), so " + "nothing was added" + DropFileDeletedText(o);
    case CallerResult::Recorded:
      // After a report the sysop may run the door again: the call is in
      // the store, and a second run within the two minutes adds nothing.
      if (!reported) return "";
      return "caller " + o.CallerName + " was recorded before the report; a run again does " +
             "not record the call twice";
    case CallerResult::NotReached:
      return "";
  }
  return "";
}

std::string CallerSummary(const CaptureOutcome& o) {
  switch (o.Caller) {
    case CallerResult::Recorded:
      return "recorded " + o.CallerName;
    case CallerResult::Stale:
      return "not recorded: " + o.CallerName + " stale, log-off " + o.LogoffLine + ", host " +
             HostTime(o);
    case CallerResult::NoDropFile:
      return "not recorded: no DOOR.SYS";
    case CallerResult::NoCaller:
      return "not recorded: DOOR.SYS names no caller";
    case CallerResult::AlreadyRecorded:
      return "not recorded: " + o.CallerName + " already recorded";
    case CallerResult::NotReached:
      return "not recorded";
  }
  return "not recorded";
}

}  // namespace visitlog
