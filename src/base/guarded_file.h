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

// Runs `operation` (returning a FileFailure) under `handler`. Returns the
// empty failure once it succeeds, or the failure after which the handler
// chose the other path; a report ends the run inside HandleFailure.
template <typename Operation>
FileFailure Guarded(Handler handler, int location, std::string_view reportedName,
                    Operation operation) {
  // One failure value, returned as it stands: built in the caller's place.
  FileFailure failure = operation();
  while (failure && HandleFailure(handler, failure, location, reportedName) ==
                        HandlerDecision::RepeatAfterPause) {
    failure = operation();
  }
  return failure;
}

// The accessibility test of a board file: opened as a text file, shared,
// and closed at once, both under `handler` at `location`.
inline FileFailure TestAccess(Handler handler, int openLocation, int closeLocation,
                              std::string_view dosPath, std::string_view reportedName) {
  DosFile probe;
  if (FileFailure failure = Guarded(handler, openLocation, reportedName, [&] {
        return OpenDosFile(dosPath, ShareMode::ReadDenyNone, &probe);
      })) {
    CloseDosFile(&probe);
    return failure;
  }
  return Guarded(handler, closeLocation, reportedName, [&] { return CloseDosFile(&probe); });
}

// Reads exactly out.size() bytes at offset under `handler` (a file that ends
// first fails with 62).
inline FileFailure GuardedReadAt(Handler handler, int location, std::string_view reportedName,
                                 DosFile& file, int64_t offset, std::span<uint8_t> out) {
  return Guarded(handler, location, reportedName, [&] { return ReadExactAt(file, offset, out); });
}

}  // namespace visitlog
