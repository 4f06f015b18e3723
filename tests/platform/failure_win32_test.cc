/*
 * Pins how FailureFromWindowsError sorts Windows error codes into the smaller set of failure
 * numbers, with one table row for each code tried.
 */
#include "platform/failure.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "platform/failure_host.h"

namespace visitlog {
namespace {

TEST(FailureWin32Test, WindowsErrorsBecomeFailureNumbers) {
  struct Case {
    DWORD Error;
    int Expected;
  };
  // Several codes share a number: a bad share name counts as a missing path, and a sharing or lock
  // violation as a refusal like ERROR_ACCESS_DENIED. A full disk and a file grown too large both
  // give kDiskFull.
  const Case cases[] = {
      {ERROR_FILE_NOT_FOUND, kFileNotFound},
      {ERROR_PATH_NOT_FOUND, kPathNotFound},
      {ERROR_BAD_NETPATH, kPathNotFound},
      {ERROR_BAD_NET_NAME, kPathNotFound},
      {ERROR_INVALID_DRIVE, kPathNotFound},
      {ERROR_DIRECTORY, kPathNotFound},
      {ERROR_ACCESS_DENIED, kPermissionDenied},
      {ERROR_SHARING_VIOLATION, kPermissionDenied},
      {ERROR_LOCK_VIOLATION, kPermissionDenied},
      {ERROR_WRITE_PROTECT, kPermissionDenied},
      {ERROR_NETWORK_ACCESS_DENIED, kPermissionDenied},
      {ERROR_DISK_FULL, kDiskFull},
      {ERROR_HANDLE_DISK_FULL, kDiskFull},
      {ERROR_FILE_TOO_LARGE, kDiskFull},
      {1295, kDiskFull},  // disk quota exceeded
      {ERROR_HANDLE_EOF, kInputPastEnd},
      {ERROR_TOO_MANY_OPEN_FILES, kTooManyFiles},
      {ERROR_NOT_READY, kIoError},
      {ERROR_CRC, kIoError},
      {ERROR_GEN_FAILURE, kIoError},
      {ERROR_NETNAME_DELETED, kIoError},
      {ERROR_INVALID_NAME, kBadFileName},
      {ERROR_FILENAME_EXCED_RANGE, kBadFileName},
      {ERROR_NEGATIVE_SEEK, kBadRecordNumber},
      {ERROR_INVALID_FUNCTION, kInternalError},
      {ERROR_NOT_SUPPORTED, kInternalError},
  };
  for (const Case& c : cases) {
    // The rows have no names, so the code is printed to tell which failed; EXPECT lets the later
    // rows run.
    EXPECT_EQ(FailureFromWindowsError(c.Error).Number, c.Expected) << "error " << c.Error;
  }
}

}  // namespace
}  // namespace visitlog
