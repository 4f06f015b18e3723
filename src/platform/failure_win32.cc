// Failures on Windows: the one table from Windows errors (failure_host.h).
#include "platform/failure.h"

#include <windows.h>

#include "platform/failure_host.h"

namespace visitlog {

namespace {

// Missing from mingw-w64's headers.
constexpr DWORD kErrorDiskQuotaExceeded = 1295;

// One row of the table below. Rows are searched from the top and the first match wins, so a code
// listed twice would take its earlier row.
struct WindowsErrorFailure {
  DWORD Error;
  int Failure;
};

// The one table from Windows errors to failure numbers.
constexpr WindowsErrorFailure kWindowsErrorTable[] = {
    {ERROR_FILE_NOT_FOUND, kFileNotFound},
    {ERROR_PATH_NOT_FOUND, kPathNotFound},
    {ERROR_BAD_PATHNAME, kPathNotFound},
    {ERROR_DIRECTORY, kPathNotFound},  // a file where a directory was named
    {ERROR_INVALID_DRIVE, kPathNotFound},
    {ERROR_BAD_NETPATH, kPathNotFound},
    {ERROR_BAD_NET_NAME, kPathNotFound},
    {ERROR_DEV_NOT_EXIST, kPathNotFound},
    {ERROR_ACCESS_DENIED, kPermissionDenied},
    {ERROR_SHARING_VIOLATION, kPermissionDenied},
    {ERROR_LOCK_VIOLATION, kPermissionDenied},
    {ERROR_WRITE_PROTECT, kPermissionDenied},
    {ERROR_NETWORK_ACCESS_DENIED, kPermissionDenied},
    {ERROR_DRIVE_LOCKED, kPermissionDenied},
    {ERROR_CANT_ACCESS_FILE, kPermissionDenied},
    {ERROR_DELETE_PENDING, kPermissionDenied},
    {ERROR_DISK_FULL, kDiskFull},
    {ERROR_HANDLE_DISK_FULL, kDiskFull},
    {ERROR_FILE_TOO_LARGE, kDiskFull},
    {kErrorDiskQuotaExceeded, kDiskFull},
    {ERROR_HANDLE_EOF, kInputPastEnd},
    {ERROR_TOO_MANY_OPEN_FILES, kTooManyFiles},
    {ERROR_NOT_READY, kIoError},
    {ERROR_CRC, kIoError},
    {ERROR_SEEK, kIoError},
    {ERROR_READ_FAULT, kIoError},
    {ERROR_WRITE_FAULT, kIoError},
    {ERROR_GEN_FAILURE, kIoError},
    {ERROR_NETNAME_DELETED, kIoError},
    {ERROR_UNEXP_NET_ERR, kIoError},
    {ERROR_INVALID_NAME, kBadFileName},
    {ERROR_FILENAME_EXCED_RANGE, kBadFileName},
    {ERROR_BUFFER_OVERFLOW, kBadFileName},
    {ERROR_NEGATIVE_SEEK, kBadRecordNumber},
};

// A linear search by exact code: ERROR_SHARING_VIOLATION, for one, gives kPermissionDenied (70).
int MapWindowsError(unsigned long error) {
  for (const WindowsErrorFailure& entry : kWindowsErrorTable) {
    if (entry.Error == error) return entry.Failure;
  }
  // A code without a row becomes 51. That includes ERROR_SUCCESS (0), so a zero passed in comes
  // back as a failure, not as kNoFailure.
  return kInternalError;
}

// The system's own text for a Windows error, without its line end.
std::string SystemText(unsigned long error) {
  char buffer[512] = {};
  // No insert arguments are passed, so IGNORE_INSERTS is needed: it leaves placeholders such as %1
  // in the text as they stand.
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                error, 0, buffer, sizeof buffer, nullptr);
  // The length leaves out the closing null and is 0 when the lookup fails; the text is then empty,
  // and FailureWithHostText falls back on FailureMeaning's words.
  std::string text(buffer, length);
  // "Access is denied.\r\n" becomes "Access is denied", which FailurePlaceText can close with its
  // bracket on the same line.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) {
    text.pop_back();
  }
  return text;
}

}  // namespace

FileFailure FailureFromWindowsError(unsigned long error) {
  // HostPath stays empty here, since only the code is known.
  return FailureWithHostText(MapWindowsError(error), SystemText(error));
}

}  // namespace visitlog
