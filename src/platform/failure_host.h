// The host's half of failures: every function failure_posix.cc and
// failure_win32.cc implement, each host its own. They hold the one table
// from the host's errors to failure numbers (failure.h) and are called by
// the other host halves of the platform only.
#pragma once

#include <string>

#include "platform/failure.h"

namespace visitlog {

// POSIX hosts (failure_posix.cc): maps an errno value to a failure number
// and keeps the host's own text for it for HostReason.
int FailureFromErrno(int errorNumber);
// Windows (failure_win32.cc): the same for a Windows error code (GetLastError).
int FailureFromWindowsError(unsigned long error);

// For the host halves, from the shared half (failure.cc): keeps `hostText`
// as the host's words for `failure` and returns `failure`.
int RememberHostFailure(int failure, std::string hostText);

}  // namespace visitlog
