// Guarded file operations: each operation is repeated
// for as long as its handler says so, and a failure that only changes the
// path of the run is handed back to the reader.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/error_handling.h"
#include "platform/dos_file.h"
#include "platform/failure.h"

namespace visitlog {

// Runs `operation` (returning 0 or a failure number) under `handler`.
// Returns 0 once it succeeds, or the failure after which the handler chose
// the other path; a report ends the run inside HandleFailure.
template <typename Operation>
int Guarded(Handler handler, int location, std::string_view reportedName, Operation operation) {
  while (true) {
    int failure = operation();
    if (failure == kNoFailure) return kNoFailure;
    if (HandleFailure(handler, failure, location, reportedName) !=
        HandlerDecision::RepeatAfterPause) {
      return failure;
    }
  }
}

// The accessibility test of a board file: opened as a text file, shared,
// and closed at once, both under `handler` at `location`.
inline int TestAccess(Handler handler, int openLocation, int closeLocation,
                      std::string_view dosPath, std::string_view reportedName) {
  DosFile probe;
  if (int failure = Guarded(handler, openLocation, reportedName, [&] {
        return OpenDosFile(dosPath, ShareMode::ReadDenyNone, &probe);
      })) {
    CloseDosFile(&probe);
    return failure;
  }
  return Guarded(handler, closeLocation, reportedName, [&] { return CloseDosFile(&probe); });
}

// Reads exactly out.size() bytes at offset under `handler` (a file that ends
// first fails with 62).
inline int GuardedReadAt(Handler handler, int location, std::string_view reportedName,
                         DosFile& file, int64_t offset, std::span<uint8_t> out) {
  return Guarded(handler, location, reportedName, [&] { return ReadExactAt(file, offset, out); });
}

}  // namespace visitlog
