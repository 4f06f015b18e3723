#include "base/error_handling.h"

#include <string>

#include "base/run_outcome.h"
#include "base/text_rules.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/failure.h"
#include "platform/timer.h"

namespace visitlog {

namespace {

int retryCounter = 0;
bool takeDownReports = false;

// Notes the report and where it came from, while the file it names may
// still be open: the failed open's host path, or the open file's own.
void NoteReport(std::string text, int failure, std::string_view reportedName) {
  RunOutcome& outcome = TheRunOutcome();
  outcome.Report = std::move(text);
  const FailedAttempt& attempt = LastFailedAttempt();
  std::string path = OpenFileHostPath(reportedName);
  if (path.empty() && attempt.Failure == failure) path = attempt.HostPath;
  outcome.ReportPath = path;
  outcome.ReportReason =
      (attempt.Failure == failure && !attempt.Reason.empty() && path == attempt.HostPath)
          ? attempt.Reason
          : HostReason(failure);
}

// A short pause between repeated attempts: one attempt takes microseconds
// here, and without it all 2,500 would be spent before another node lets go.
constexpr double kRepeatPause = 0.0015;

struct HandlerRow {
  Handler Which;
  bool Retries;        // raises the shared counter; repeats 70 below the limit
  Outcome OnNotFound;  // failures 53 and 76
  Outcome OnOther;     // every other failure (and 70 that is not repeated)
};

constexpr HandlerRow kHandlerTable[] = {
    {Handler::ExclusionListOpen, false, Outcome::ChangePath, Outcome::ChangePath},
    {Handler::ExclusionListRead, false, Outcome::ChangePath, Outcome::ChangePath},
    {Handler::StoreWaitTest, true, Outcome::ChangePath, Outcome::ErrorLineReport},
    {Handler::StoreUpdateOpen, true, Outcome::ErrorLineReport, Outcome::ErrorLineReport},
    {Handler::CallerStore, false, Outcome::ErrorLineReport, Outcome::ErrorLineReport},
    {Handler::DropFileOpen, false, Outcome::ChangePath, Outcome::ErrorLineReport},
    {Handler::DropFileRead, false, Outcome::ErrorLineReport, Outcome::ErrorLineReport},
    {Handler::ActivityLogOpen, false, Outcome::ChangePath, Outcome::ErrorLineReport},
    {Handler::ActivityLogRead, false, Outcome::ErrorLineReport, Outcome::ErrorLineReport},
    {Handler::ConfigurationOpen, false, Outcome::CannotAccessReport, Outcome::CannotAccessReport},
    {Handler::ConfigurationRead, false, Outcome::ErrorLineReport, Outcome::ErrorLineReport},
    {Handler::ConferenceFileOpen, false, Outcome::CannotAccessReport, Outcome::CannotAccessReport},
    {Handler::ConferenceFileRead, false, Outcome::ErrorLineReport, Outcome::ErrorLineReport},
    {Handler::DisplayFile, true, Outcome::ErrorLineReport, Outcome::ErrorLineReport},
    {Handler::UserFile, true, Outcome::ErrorLineReport, Outcome::ErrorLineReport},
    {Handler::DropFileDelete, false, Outcome::ChangePath, Outcome::ChangePath},
};

const HandlerRow& RowOf(Handler handler) {
  for (const HandlerRow& row : kHandlerTable) {
    if (row.Which == handler) return row;
  }
  return kHandlerTable[0];
}

bool Retries(Handler handler) {
  return RowOf(handler).Retries;
}

}  // namespace

Outcome DecideOutcome(Handler handler, int failure, int counter) {
  const HandlerRow& row = RowOf(handler);
  if (row.Retries && failure == kPermissionDenied && counter < kRetryLimit) {
    return Outcome::RepeatAtOnce;
  }
  if (failure == kFileNotFound || failure == kPathNotFound) return row.OnNotFound;
  return row.OnOther;
}

Outcome HandleFailure(Handler handler, int failure, int location, std::string_view reportedName) {
  if (Retries(handler) && retryCounter < kRetryCounterCeiling) ++retryCounter;
  switch (DecideOutcome(handler, failure, retryCounter)) {
    case Outcome::RepeatAtOnce:
      SleepSeconds(kRepeatPause);
      return Outcome::RepeatAtOnce;
    case Outcome::ChangePath:
      return Outcome::ChangePath;
    case Outcome::CannotAccessReport:
      ReportCannotAccess(reportedName);
    case Outcome::ErrorLineReport:
      ReportErrorLine(location, failure, reportedName);
  }
  return Outcome::ChangePath;
}

void ResetRetryCounter() {
  retryCounter = 0;
}
int RetryCounter() {
  return retryCounter;
}

void EndTheRun() {
  throw RunEnded{};
}

void TakeDownReports(bool on) {
  takeDownReports = on;
}

void ReportCannotAccess(std::string_view reportedName) {
  NoteReport(
      "ERROR - cannot access " + std::string(reportedName) + " from within current directory",
      LastFailedAttempt().Failure, reportedName);
  CloseAllFiles();
  if (takeDownReports) EndTheRun();
  ConsoleLineEnd();
  ConsoleWrite("ERROR - cannot access ");
  ConsoleWrite(reportedName);
  ConsoleWrite(" from within current directory");
  ConsoleLineEnd();
  ConsoleFlush();
  EndTheRun();
}

std::string ErrorLineText(int location, int failure, std::string_view reportedName) {
  // Number text here is the sign place, the digits and one trailing blank.
  return ">> Line" + NumberInText(location) + " , error" + NumberInText(failure) +
         " on accessing " + std::string(reportedName) + " <<";
}

void ReportErrorLine(int location, int failure, std::string_view reportedName) {
  NoteReport(ErrorLineText(location, failure, reportedName), failure, reportedName);
  CloseAllFiles();
  if (takeDownReports) EndTheRun();
  DisarmTimer();
  ConsoleSetColours(31, 0);
  ConsoleClearScreen();
  ConsoleLineEnd();
  ConsoleWrite(ErrorLineText(location, failure, reportedName));
  ConsoleLineEnd();
  ConsoleSetColours(7, 0);
  ConsoleFlush();
  WaitSeconds(10);
  ConsoleClearScreen();
  ConsoleFlush();
  EndTheRun();
}

void ReportUnguardedFailure(std::string_view operation, int failure, std::string_view fileName) {
  const std::string text = "ERROR " + std::to_string(failure) + " on " + std::string(operation) +
                           " of " + std::string(fileName);
  NoteReport(text, failure, fileName);
  CloseAllFiles();
  if (takeDownReports) EndTheRun();
  ConsoleLineEnd();
  ConsoleWrite(text);
  ConsoleLineEnd();
  ConsoleFlush();
  EndTheRun();
}

void WaitSeconds(int seconds) {
  double target = MonotonicSeconds() + seconds;
  while (true) {
    ServeTimerEvents();
    double left = target - MonotonicSeconds();
    if (left <= 0) return;
    SleepSeconds(left < 0.02 ? left : 0.02);
  }
}

}  // namespace visitlog
