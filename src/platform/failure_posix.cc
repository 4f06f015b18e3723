// Failures on POSIX hosts: the one table from errno values (failure_host.h).
#include "platform/failure.h"

#include <cerrno>
#include <cstring>

#include "platform/failure_host.h"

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

int MapErrno(int errorNumber) {
  for (const ErrnoFailure& entry : kErrnoTable) {
    if (entry.ErrorNumber == errorNumber) return entry.Failure;
  }
  return kInternalError;
}

}  // namespace

FileFailure FailureFromErrno(int errorNumber) {
  return FailureWithHostText(MapErrno(errorNumber), std::strerror(errorNumber));
}

}  // namespace visitlog
