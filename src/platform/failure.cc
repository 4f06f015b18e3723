// The host-neutral half of failures: the failure numbers in words, and the
// host's words for the last host error, for the messages a run leaves on
// standard error and in its log. The host's half (failure_host.h) is
// failure_posix.cc or failure_win32.cc.
#include "platform/failure.h"

#include <string>
#include <utility>

#include "platform/failure_host.h"

namespace visitlog {

namespace {

// The last host error turned into a failure number, and the host's text for it.
int lastHostFailure = kNoFailure;
std::string lastHostText;

}  // namespace

int RememberHostFailure(int failure, std::string hostText) {
  lastHostFailure = failure;
  lastHostText = std::move(hostText);
  return failure;
}

std::string HostReason(int failure) {
  if (failure == lastHostFailure && !lastHostText.empty()) return lastHostText;
  return std::string(FailureMeaning(failure));
}

void ForgetHostReason() {
  lastHostFailure = kNoFailure;
  lastHostText.clear();
}

std::string_view FailureMeaning(int failure) {
  switch (failure) {
    case kNoFailure:
      return "no failure";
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
