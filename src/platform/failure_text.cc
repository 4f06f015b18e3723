// The failure numbers in words, for the messages a run leaves on standard
// error and in its log; shared by every host.
#include "platform/failure.h"

namespace visitlog {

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
