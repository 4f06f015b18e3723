// Guarded file operations: each operation is repeated for as long as its
// handler says so. Two forms, chosen by the handler's row of the failure
// table at compile time: a handler whose row may choose the other path
// hands the failure back to a reader that must look at it
// (GuardedOrPathChange, [[nodiscard]]); every other handler only repeats or
// reports, and its form returns nothing (Guarded). A call in the wrong form
// does not build, so a row that changes never leaves a failure unread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/error_handling.h"
#include "platform/dos_file.h"
#include "platform/failure.h"

namespace visitlog {

// Runs `operation` (returning a FileFailure) under `handler`. Returns the
// empty failure once it succeeds, or the failure after which the handler
// chose the other path; a report ends the run inside HandleFailure.
template <Handler handler, typename Operation>
[[nodiscard]] FileFailure GuardedOrPathChange(int location, std::string_view reportedName,
                                              Operation operation) {
  static_assert(MayChangePath(handler),
                "this handler's row never changes the path: call Guarded, which returns nothing");
  // One failure value, returned as it stands: built in the caller's place.
  FileFailure failure = operation();
  while (failure && HandleFailure(handler, failure, location, reportedName) ==
                        HandlerDecision::RepeatAfterPause) {
    failure = operation();
  }
  return failure;
}

// Runs `operation` under `handler`, whose row only repeats or reports:
// returns once the operation has succeeded.
template <Handler handler, typename Operation>
void Guarded(int location, std::string_view reportedName, Operation operation) {
  static_assert(!MayChangePath(handler),
                "this handler's row may change the path: call GuardedOrPathChange and read the "
                "failure it hands back");
  FileFailure failure = operation();
  while (failure) {
    if (HandleFailure(handler, failure, location, reportedName) !=
        HandlerDecision::RepeatAfterPause) {
      // Out of reach while the assertion above holds; should the table and
      // this form ever disagree, the failure still ends the run, never
      // passing for a success.
      ReportErrorLine(location, failure, reportedName);
    }
    failure = operation();
  }
}

// The accessibility test of a board file: opened as a text file, shared,
// and closed at once, both under `handler` at `location`.
template <Handler handler>
void TestAccess(int openLocation, int closeLocation, std::string_view dosPath,
                std::string_view reportedName) {
  DosFile probe;
  Guarded<handler>(openLocation, reportedName,
                   [&] { return OpenDosFile(dosPath, ShareMode::ReadDenyNone, &probe); });
  Guarded<handler>(closeLocation, reportedName, [&] { return CloseDosFile(&probe); });
}

// Reads exactly out.size() bytes at offset under `handler` (a file that ends
// first fails with 62).
template <Handler handler>
void GuardedReadAt(int location, std::string_view reportedName, DosFile& file, int64_t offset,
                   std::span<uint8_t> out) {
  Guarded<handler>(location, reportedName, [&] { return ReadExactAt(file, offset, out); });
}

}  // namespace visitlog
