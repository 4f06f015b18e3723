// The host's half of failures: the functions failure_posix.cc and
// failure_win32.cc implement, each host its own. They hold the one table
// from the host's errors to failure numbers (failure.h) and are called by
// the other host halves of the platform only.
#pragma once

#include <string>

#include "platform/failure.h"

namespace visitlog {

// POSIX hosts (failure_posix.cc): the failure for an errno value, its number
// from the table and the host's own text as its reason (no host path).
FileFailure FailureFromErrno(int errorNumber);
// Windows (failure_win32.cc): the same for a Windows error code (GetLastError).
FileFailure FailureFromWindowsError(unsigned long error);

// For the host halves, from the shared half (failure.cc): the failure
// `number` with `hostText` as its reason, or FailureMeaning's words when the
// host has none.
FileFailure FailureWithHostText(int number, std::string hostText);

}  // namespace visitlog
