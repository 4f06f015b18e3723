// Failure numbers: the program's own small set of error kinds. Every host
// error is turned into one of these by the host's one table (failure_host.h),
// so the rest of the program and its reports only ever see these numbers.
#pragma once

#include <string>
#include <string_view>

namespace visitlog {

inline constexpr int kNoFailure = 0;
inline constexpr int kDiskFull = 61;          // disk full, file too large
inline constexpr int kInputPastEnd = 62;      // reading past the end of a file
inline constexpr int kFileNotFound = 53;      // file missing in an existing directory
inline constexpr int kIoError = 57;           // device I/O error
inline constexpr int kTooManyFiles = 67;      // too many open files
inline constexpr int kPermissionDenied = 70;  // denied, read-only, or held by another node
inline constexpr int kPathFileAccess = 75;    // a directory where a file is expected
inline constexpr int kPathNotFound = 76;      // a missing or non-directory path component
inline constexpr int kBadRecordNumber = 63;   // a position before the start of a file
inline constexpr int kBadFileName = 64;       // a name the host cannot hold
inline constexpr int kInternalError = 51;     // anything else

// The host's words for `failure`: its text for the last host error turned
// into that number since ForgetHostReason, or else FailureMeaning.
std::string HostReason(int failure);
void ForgetHostReason();
// What a failure number means, in a few words ("path not found").
std::string_view FailureMeaning(int failure);

}  // namespace visitlog
