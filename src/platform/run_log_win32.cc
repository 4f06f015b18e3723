#include "platform/run_log.h"

#include <windows.h>

#include "platform/failure.h"

namespace visitlog {

int AppendRunLogLine(const std::string& hostPath, std::string_view line) {
  // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end of
  // the file as one step, whichever process writes.
  HANDLE file = CreateFileA(hostPath.c_str(), FILE_APPEND_DATA,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return kPermissionDenied;
  DWORD written = 0;
  BOOL ok = WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
  if (!ok || written != line.size()) return kDiskFull;
  return kNoFailure;
}

}  // namespace visitlog
