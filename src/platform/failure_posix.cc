#include <cerrno>
#include <cstring>

#include "platform/failure.h"

namespace visitlog {

namespace {

struct ErrnoFailure {
  int ErrorNumber;
  int Failure;
};

// The one table from host errors to failure numbers.
constexpr ErrnoFailure kErrnoTable[] = {
    {ENOENT, kFileNotFound},      {ENOTDIR, kPathNotFound},     {EACCES, kPermissionDenied},
    {EPERM, kPermissionDenied},   {EROFS, kPermissionDenied},   {EAGAIN, kPermissionDenied},
    {EBUSY, kPermissionDenied},   {ETXTBSY, kPermissionDenied}, {ENOSPC, kDiskFull},
    {EFBIG, kDiskFull},           {EDQUOT, kDiskFull},          {EIO, kIoError},
    {EMFILE, kTooManyFiles},      {ENFILE, kTooManyFiles},      {EISDIR, kPathFileAccess},
    {ENAMETOOLONG, kBadFileName}, {ELOOP, kPathNotFound},
};

int lastHostFailure = kNoFailure;
std::string lastHostText;

int MapErrno(int errorNumber) {
  for (const ErrnoFailure& entry : kErrnoTable) {
    if (entry.ErrorNumber == errorNumber) return entry.Failure;
  }
  return kInternalError;
}

}  // namespace

int FailureFromErrno(int errorNumber) {
  lastHostFailure = MapErrno(errorNumber);
  lastHostText = std::strerror(errorNumber);
  return lastHostFailure;
}

std::string HostReason(int failure) {
  if (failure == lastHostFailure && !lastHostText.empty()) return lastHostText;
  return std::string(FailureMeaning(failure));
}

void ForgetHostReason() {
  lastHostFailure = kNoFailure;
  lastHostText.clear();
}

}  // namespace visitlog
