#include "store/capture_outcome.h"

#include "base/text_rules.h"
#include "platform/failure.h"
#include "platform/time_zone.h"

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
             "(node, log-on, log-off " + o.LogoffLine + ", name and number of calls), so " +
             "nothing was added" + DropFileDeletedText(o);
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

}  // namespace visitlog
