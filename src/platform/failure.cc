// The host-neutral half of failures: the failure values, the failure numbers
// in words and a failure's place in words, for the messages a run leaves on
// standard error, in its log and in --check. The host's half (failure_host.h) is
// failure_posix.cc or failure_win32.cc.
#include "platform/failure.h"

#include <string>
#include <utility>

#include "platform/failure_host.h"

namespace visitlog {

FileFailure FailureOf(int number) {
  FileFailure failure;
  failure.Number = number;
  if (number != kNoFailure) failure.Reason = FailureMeaning(number);
  return failure;
}

FileFailure FailureWithHostText(int number, std::string hostText) {
  if (hostText.empty()) return FailureOf(number);
  FileFailure failure;
  failure.Number = number;
  failure.Reason = std::move(hostText);
  return failure;
}

std::string FailurePlaceText(const FileFailure& failure) {
  const std::string& path = failure.HostPath;
  const std::string& reason = failure.Reason;
  std::string text;
  if (!path.empty()) text += " (host path " + path;
  if (!reason.empty()) text += path.empty() ? " (" + reason : ": " + reason;
  if (!path.empty() || !reason.empty()) text += ")";
  return text;
}

std::string_view FailureMeaning(int failure) {
  switch (failure) {
    case kNoFailure:
      return "no failure";
    case kOutOfMemory:
      return "out of memory";
    case kDiskFull:
      return "disk full or file too large";
    case kInputPastEnd:
      return "the file ends before what is read";
    case kFileNotFound:
      return "file not found";
    case kIoError:
      return "device input/output error";
    case kTooManyFiles:
      return "too many open files";
    case kPermissionDenied:
      return "permission denied, or held by another node";
    case kPathFileAccess:
      return "not a regular file";
    case kPathNotFound:
      return "path not found";
    case kBadRecordNumber:
      return "position before the start of the file";
    case kBadFileName:
      return "a name the host cannot hold";
    default:
      return "host failure";
  }
}

}  // namespace visitlog
