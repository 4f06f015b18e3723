#include "platform/run_log.h"

#include <windows.h>

#include "platform/failure.h"

namespace visitlog {

namespace {

// A full disk took only the first `written` bytes of the line: the file goes
// back to its length before them, so the next line is not glued to a piece
// of this one. Only while the file is exactly that much longer: when
// another node's line came in between, nothing is cut. The append handle
// may not set the length, so a second handle does.
void TakeBackPartOfLine(const std::string& hostPath, LONGLONG before, DWORD written) {
  HANDLE file = CreateFileA(hostPath.c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  LARGE_INTEGER now{};
  if (GetFileSizeEx(file, &now) && now.QuadPart == before + written) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = before;
    SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end);
  }
  CloseHandle(file);
}

}  // namespace

FileFailure AppendRunLogLine(const std::string& hostPath, std::string_view line) {
  // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end of
  // the file as one step, whichever process writes.
  HANDLE file = CreateFileA(hostPath.c_str(), FILE_APPEND_DATA,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FailureOf(kPermissionDenied);
  LARGE_INTEGER before{};
  const bool sized = GetFileSizeEx(file, &before) != 0;
  DWORD written = 0;
  BOOL ok = WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
  if (ok && written == line.size()) return {};
  if (written != 0 && sized) TakeBackPartOfLine(hostPath, before.QuadPart, written);
  return FailureOf(kDiskFull);
}

}  // namespace visitlog
