// Error trapping and reporting. Every file operation of a run is guarded by
// one of the handlers below; when it fails, HandleFailure decides from the
// failure number what happens next (the one table is in error_handling.cc):
// the failure only changes the path of the run, the operation is repeated,
// or the run ends with the cannot-access or the error-line report.
//
// A run ends by throwing RunEnded, which RunProgram catches. A report takes
// down its line and its failure in the run's outcome and closes the files
// before it ends the run; nothing here draws: the console shows the report
// (console/report_screen.h) once the run has ended.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/failure.h"

namespace visitlog {

enum class Handler {
  ExclusionListOpen,
  ExclusionListRead,
  StoreWaitTest,
  StoreUpdateOpen,   // the update open of the caller store, retried like the wait test
  CallerStoreError,  // the caller-store error handler: every other store operation
  DropFileOpen,
  DropFileRead,
  ActivityLogOpen,
  ActivityLogRead,
  ConfigurationOpen,
  ConfigurationRead,
  ConferenceFileOpen,
  ConferenceFileRead,
  DisplayFileError,  // the display-file error handler
  UserFile,
  DropFileDelete,
  DayArchiveOpen,   // the day archive's open, retried while another process holds it
  DayArchiveError,  // every other operation on the day archive
};
// A new handler goes last and is named here; the table checks it holds a
// row for each, in this order.
inline constexpr Handler kLastHandler = Handler::DayArchiveError;

// What a handler decides about one failure.
enum class HandlerDecision {
  ChangePath,        // expected: the code that asked takes its other way (no DOOR.SYS: no caller)
  RepeatAfterPause,  // the operation is tried again after a pause of a millisecond or two

  CannotAccessReport,
  ErrorLineReport,
};

// One row of the failure table: what `Which` does with a failure.
struct HandlerRow {
  Handler Which;
  bool Retries;                // raises the shared counter; repeats 70 below the limit
  HandlerDecision OnNotFound;  // failures 53 and 76
  HandlerDecision OnOther;     // every other failure (and 70 that is not repeated)
};

namespace handler_table {
// The decisions by their own names, so the table reads as one.
using enum HandlerDecision;

// The table, one row per handler in the order of Handler. It is here, where
// the guarded operations see it, so that the form of each call is checked
// against its row when the call is built (base/guarded_file.h).
inline constexpr HandlerRow kRows[] = {
    // The exclusion list repeats a refusal as the other held files do: a
    // list skipped because it was busy would show the callers it names.
    {Handler::ExclusionListOpen, true, ChangePath, ChangePath},
    {Handler::ExclusionListRead, true, ChangePath, ChangePath},
    {Handler::StoreWaitTest, true, ChangePath, ErrorLineReport},
    {Handler::StoreUpdateOpen, true, ErrorLineReport, ErrorLineReport},
    {Handler::CallerStoreError, false, ErrorLineReport, ErrorLineReport},
    {Handler::DropFileOpen, false, ChangePath, ErrorLineReport},
    {Handler::DropFileRead, false, ErrorLineReport, ErrorLineReport},
    {Handler::ActivityLogOpen, false, ChangePath, ErrorLineReport},
    {Handler::ActivityLogRead, false, ErrorLineReport, ErrorLineReport},
    {Handler::ConfigurationOpen, false, CannotAccessReport, CannotAccessReport},
    {Handler::ConfigurationRead, false, ErrorLineReport, ErrorLineReport},
    {Handler::ConferenceFileOpen, false, CannotAccessReport, CannotAccessReport},
    {Handler::ConferenceFileRead, false, ErrorLineReport, ErrorLineReport},
    {Handler::DisplayFileError, true, ErrorLineReport, ErrorLineReport},
    {Handler::UserFile, true, ErrorLineReport, ErrorLineReport},
    {Handler::DropFileDelete, false, ChangePath, ChangePath},
    // A day that cannot be kept stops the run before the store starts
    // afresh; an archive another process holds is waited for like the store.
    {Handler::DayArchiveOpen, true, ChangePath, ErrorLineReport},
    {Handler::DayArchiveError, false, ErrorLineReport, ErrorLineReport},
};

// Every handler has its row, at its own place.
consteval bool HoldsEveryHandlerInOrder() {
  int place = 0;
  for (const HandlerRow& row : kRows) {
    if (static_cast<int>(row.Which) != place) return false;
    ++place;
  }
  return place == static_cast<int>(kLastHandler) + 1;
}
static_assert(HoldsEveryHandlerInOrder(), "one row per handler, in the order of Handler");
}  // namespace handler_table

inline constexpr const auto& kHandlerTable = handler_table::kRows;

constexpr const HandlerRow& RowOf(Handler handler) {
  return kHandlerTable[static_cast<size_t>(handler)];
}

// Whether a failure under `handler` can ever come back as ChangePath (the
// reports end the run; a repeat ends in the row's decisions).
constexpr bool MayChangePath(Handler handler) {
  const HandlerRow& row = RowOf(handler);
  return row.OnNotFound == HandlerDecision::ChangePath ||
         row.OnOther == HandlerDecision::ChangePath;
}

// The table: the decision on `failure` under `handler`, given the shared retry
// counter after this failure was counted.
HandlerDecision DecideOnFailure(Handler handler, int failure, int retryCounter);

// Counts the failure (for the retrying handlers), then: returns ChangePath or
// RepeatAfterPause (after a short pause, so that the 2,500 attempts span a few
// seconds of real time), or prints the report and ends the run. The report
// shows the failure's number; the sysop's messages its host path and reason.
[[nodiscard]] HandlerDecision HandleFailure(Handler handler, const FileFailure& failure,
                                            int location, std::string_view reportedName);

// The shared retry counter: refused opens are repeated while it is below
// kRetryLimit; it counts on no further than kRetryCounterCeiling, the top of
// the 16-bit number it has always been.
inline constexpr int kRetryLimit = 2500;
inline constexpr int kRetryCounterCeiling = 32767;
void ResetRetryCounter();
int RetryCounter();

// The report that ended a run, for the screen that shows it.
enum class ReportKind {
  None,          // the run ended without a report (its end, ESC, the help)
  CannotAccess,  // "ERROR - cannot access X from within current directory"
  ErrorLine,     // ">> Line 10130 , error 70 on accessing X.BBS <<"
  Unguarded,     // "ERROR 57 on closing of X"
};

struct RunEnded {
  ReportKind Report = ReportKind::None;
};

[[noreturn]] void EndTheRun();
// The reports take down their line and `failure` in the run's outcome (its
// host path and reason for the sysop's messages), close the files and end
// the run with their kind.
[[noreturn]] void ReportCannotAccess(const FileFailure& failure, std::string_view reportedName);
// The error-line report's text: ">> Line 10130 , error 70 on accessing X.BBS <<".
std::string ErrorLineText(int location, int failure, std::string_view reportedName);
[[noreturn]] void ReportErrorLine(int location, const FileFailure& failure,
                                  std::string_view reportedName);
// A failure of an operation no handler guards: one plain line, and the run ends.
[[noreturn]] void ReportUnguardedFailure(std::string_view operation, const FileFailure& failure,
                                         std::string_view fileName);

// The host gave the run no more memory (std::bad_alloc, caught where the
// run ends): takes down kOutOfMemoryReport and failure 7 in the run's
// outcome and closes the files, as a report does, without throwing; the
// report's kind, for its screen.
inline constexpr char kOutOfMemoryReport[] = "ERROR 7 - out of memory";
ReportKind NoteOutOfMemory();

// Location numbers shown by the error-line report.
namespace location {
inline constexpr int kStoreWaitOpen = 10000;
inline constexpr int kStoreWaitClose = 10010;
inline constexpr int kStoreUpdateOpen = 10020;
inline constexpr int kStoreHeaderRead = 10030;
inline constexpr int kStoreDayRead = 10035;
inline constexpr int kStoreFreshClose = 10040;
inline constexpr int kArchiveDirectory = 10041;
inline constexpr int kArchiveOpen = 10042;
inline constexpr int kArchiveRead = 10043;
inline constexpr int kArchiveRecordWrite = 10044;
inline constexpr int kArchiveHeaderWrite = 10045;
inline constexpr int kArchiveClose = 10046;
inline constexpr int kArchiveTakeBack = 10047;
inline constexpr int kStoreTakeBackWrite = 10048;
inline constexpr int kStoreFreshOpen = 10050;
inline constexpr int kStoreFreshHeaderWrite = 10060;
inline constexpr int kDropFileOpen = 10070;
inline constexpr int kDropFileReadLine = 30000;
inline constexpr int kDropFileClose = 10080;
inline constexpr int kActivityLogOpen = 10082;
inline constexpr int kActivityLogPosition = 10084;
inline constexpr int kActivityLogRead = 10086;
inline constexpr int kActivityLogClose = 10088;
inline constexpr int kUserFileFirstOpen = 60000;
inline constexpr int kUserFileFirstClose = 60010;
inline constexpr int kUserFileSecondOpen = 60020;
inline constexpr int kUserFilePosition = 60030;
inline constexpr int kUserFileRead = 60040;
inline constexpr int kUserFileClose = 60050;
inline constexpr int kStoreRecordWrite = 10090;
inline constexpr int kStoreHeaderRewrite = 10100;
inline constexpr int kDisplayFileCreate = 10130;
inline constexpr int kStoreDisplayOpen = 10140;
inline constexpr int kStoreDisplayPosition = 10150;
inline constexpr int kDisplayFileWriteLine = 50000;
inline constexpr int kStoreRecordRead = 10160;
inline constexpr int kStoreClose = 10170;
inline constexpr int kDisplayFileClose = 10180;
inline constexpr int kConfigSecondOpen = 40020;
inline constexpr int kConfigBoardName = 40030;
inline constexpr int kConfigFirstName = 40040;
inline constexpr int kConfigLastName = 40050;
inline constexpr int kConfigDataPath = 40055;
inline constexpr int kConfigNodePosition = 40060;
inline constexpr int kConfigNodeByte = 40070;
inline constexpr int kConfigHighestConference = 40080;
inline constexpr int kConfigClose = 40110;
inline constexpr int kConferenceSecondOpen = 20020;
inline constexpr int kConferenceBulletinDir = 20030;
inline constexpr int kConferenceDisplayDir = 20040;
inline constexpr int kConferenceClose = 20050;
// Operations whose numbers no report shows.
inline constexpr int kConfigFirstOpen = 40000;
inline constexpr int kConferenceFirstOpen = 20000;
inline constexpr int kExclusionListOpen = 70000;
inline constexpr int kExclusionListRead = 70010;
inline constexpr int kDropFileDelete = 10190;
}  // namespace location

}  // namespace visitlog
