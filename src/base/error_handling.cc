#include "base/error_handling.h"

#include <string>

#include "base/run_outcome.h"
#include "base/text_rules.h"
#include "platform/clock.h"
#include "platform/dos_file.h"
#include "platform/wait_bound.h"

namespace visitlog {

namespace {

int retryCounter = 0;

// Takes down the report and the failure behind it, where and why, closes
// every file and ends the run with the report's kind.
[[noreturn]] void EndWithReport(ReportKind kind, std::string text, const FileFailure& failure) {
  RunOutcome& outcome = TheRunOutcome();
  outcome.Report = std::move(text);
  outcome.ReportFailure = failure;
  CloseAllFiles();
  throw RunEnded{kind};
}

// A short pause between repeated attempts: one attempt takes microseconds
// here, and without it all 2,500 would be spent before another node lets go.
constexpr double kRepeatPause = 0.0015;

bool Retries(Handler handler) {
  return RowOf(handler).Retries;
}

}  // namespace

// Reads no shared state, so the result follows from the arguments alone. Under StoreWaitTest,
// failure 70 with counter 2499 is repeated; with counter 2500 it falls through to OnOther and
// gives the error-line report.
HandlerDecision DecideOnFailure(Handler handler, int failure, int counter) {
  const HandlerRow& row = RowOf(handler);
  if (row.Retries && failure == kPermissionDenied && counter < kRetryLimit) {
    return HandlerDecision::RepeatAfterPause;
  }
  if (failure == kFileNotFound || failure == kPathNotFound) return row.OnNotFound;
  return row.OnOther;
}

HandlerDecision HandleFailure(Handler handler, const FileFailure& failure, int location,
                              std::string_view reportedName) {
  if (Retries(handler) && retryCounter < kRetryCounterCeiling) ++retryCounter;
  HandlerDecision decision = DecideOnFailure(handler, failure.Number, retryCounter);
  if (decision == HandlerDecision::RepeatAfterPause) {
    if (PauseForOthers(kRepeatPause)) return HandlerDecision::RepeatAfterPause;
    // The run has waited all it may: the file stayed held, as after the
    // last of the attempts.
    decision = DecideOnFailure(handler, failure.Number, kRetryLimit);
  }
  switch (decision) {
    case HandlerDecision::RepeatAfterPause:
      return HandlerDecision::RepeatAfterPause;
    case HandlerDecision::ChangePath:
      return HandlerDecision::ChangePath;
    case HandlerDecision::CannotAccessReport:
      ReportCannotAccess(failure, reportedName);
    case HandlerDecision::ErrorLineReport:
      ReportErrorLine(location, failure, reportedName);
  }
  return HandlerDecision::ChangePath;
}

void ResetRetryCounter() {
  retryCounter = 0;
}
int RetryCounter() {
  return retryCounter;
}

// Throwing unwinds the stack, so destructors of the interrupted steps run before the catch.
void EndTheRun() {
  throw RunEnded{};
}

void ReportCannotAccess(const FileFailure& failure, std::string_view reportedName) {
  EndWithReport(
      ReportKind::CannotAccess,
      "ERROR - cannot access " + std::string(reportedName) + " from within current directory",
      failure);
}

std::string ErrorLineText(int location, int failure, std::string_view reportedName) {
  // Number text here is the sign place, the digits and one trailing blank.
  return ">> Line" + NumberInText(location) + " , error" + NumberInText(failure) +
         " on accessing " + std::string(reportedName) + " <<";
}

void ReportErrorLine(int location, const FileFailure& failure, std::string_view reportedName) {
  EndWithReport(ReportKind::ErrorLine, ErrorLineText(location, failure.Number, reportedName),
                failure);
}

ReportKind NoteOutOfMemory() {
  RunOutcome& outcome = TheRunOutcome();
  outcome.Report = kOutOfMemoryReport;
  outcome.ReportFailure.Number = kOutOfMemory;
  outcome.ReportFailure.HostPath.clear();
  outcome.ReportFailure.Reason = "the host gave the run no more memory";
  CloseAllFiles();
  return ReportKind::Unguarded;
}

void ReportUnguardedFailure(std::string_view operation, const FileFailure& failure,
                            std::string_view fileName) {
  EndWithReport(ReportKind::Unguarded,
                "ERROR " + std::to_string(failure.Number) + " on " + std::string(operation) +
                    " of " + std::string(fileName),
                failure);
}

}  // namespace visitlog
