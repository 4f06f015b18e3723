// Failures: the program's own small set of error kinds, by number, and the
// value a failed operation hands back. Every host error is turned into one
// of these numbers by the host's one table (failure_host.h), so the rest of
// the program and its reports only ever see these numbers; the host's own
// words and the host path travel with the number, for the sysop.
#pragma once

#include <string>
#include <string_view>

namespace visitlog {

inline constexpr int kNoFailure = 0;
inline constexpr int kOutOfMemory = 7;        // the host gave no more memory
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

// What an operation that can fail hands back: kNoFailure, or the failure
// with where and why it happened, which the reports and the sysop's messages
// take as they stand. A success carries no text, so it costs no allocation.
struct FileFailure {
  int Number = kNoFailure;
  // The host path tried, as the sysop reads it (absolute; for a path that
  // could not be followed, as far as it was followed), or "" when no file
  // was involved.
  std::string HostPath;
  // The host's own words for the failure, or else FailureMeaning's; "" only
  // for a success.
  std::string Reason;

  // True when the operation failed.
  explicit operator bool() const { return Number != kNoFailure; }
};

// A failure that has no more to say than its number: FailureMeaning is the
// reason, and there is no host path.
FileFailure FailureOf(int number);

// What a failure number means, in a few words ("path not found").
std::string_view FailureMeaning(int failure);

// Where and why, for people, to stand after the text that names the
// failure: " (host path /b/DOOR.SYS: No such file or directory)", or
// " (host path /b/DOOR.SYS)" or " (reason)" when only one is known, or "".
std::string FailurePlaceText(const FileFailure& failure);

}  // namespace visitlog
