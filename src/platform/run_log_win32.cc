// The run log on Windows: each line appended under the log's lock, a
// LockFileEx lock on kShareLockOffset as the caller store's share locks are,
// so it meets a POSIX node's open-file-description lock on a share.
#include "platform/run_log.h"

#include <windows.h>

#include <algorithm>

#include "platform/clock.h"
#include "platform/dos_file.h"
#include "platform/failure.h"
#include "platform/failure_host.h"
#include "platform/wait_bound.h"
#include "platform/wide_text_win32.h"

namespace visitlog {

namespace {

// Held: for over kRunLogLockSeconds; HeldPastBound: when the run had
// waited for other processes all it may.
enum class LogLock { Taken, Held, HeldPastBound, NotKept };

OVERLAPPED LockByte() {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<uint64_t>(kShareLockOffset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(kShareLockOffset) >> 32);
  return at;
}

// Takes the log's lock, waiting at most kRunLogLockSeconds while another
// run has it, and no longer than the run's bound on waiting leaves.
// NotKept: the file system keeps no locks.
LogLock TakeLogLock(HANDLE file) {
  double deadline = -1;
  double pause = 0.0002;
  for (;;) {
    OVERLAPPED at = LockByte();
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
      return LogLock::Taken;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_SHARING_VIOLATION &&
        error != ERROR_IO_PENDING) {
      return LogLock::NotKept;
    }
    const double now = MonotonicSeconds();
    if (deadline < 0) deadline = now + kRunLogLockSeconds;
    if (now >= deadline) return LogLock::Held;
    if (!PauseForOthers(pause)) return LogLock::HeldPastBound;
    pause = std::min(pause * 2, 0.005);
  }
}

// Writes all of `line` at the end of the file, going on after a write the
// disk took in part; the bytes written.
DWORD AppendAll(HANDLE file, std::string_view line, DWORD* error) {
  DWORD done = 0;
  while (done < line.size()) {
    DWORD written = 0;
    const BOOL ok = WriteFile(file, line.data() + done, static_cast<DWORD>(line.size() - done),
                              &written, nullptr);
    if (!ok || written == 0) {
      *error = ok ? ERROR_DISK_FULL : GetLastError();
      break;
    }
    done += written;
  }
  return done;
}

// A line the disk took in part goes again, back to the log's length before
// it, only while the log is exactly that much longer. The append handle may
// not set the length, so a second handle does.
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

FileFailure ProbeRunLog(const std::string& hostPath) {
  const std::wstring path = HostTextToWide(hostPath);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FailureOf(kPathFileAccess);
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      return FailureWithHostText(kPermissionDenied, "the file has the Read-only attribute");
    }
    return {};
  }
  const DWORD error = GetLastError();
  if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
    return FailureFromWindowsError(error);
  }
  const size_t slash = path.find_last_of(L"\\/");
  const std::wstring directory = slash == std::wstring::npos ? L"." : path.substr(0, slash + 1);
  const DWORD place = GetFileAttributesW(directory.c_str());
  if (place == INVALID_FILE_ATTRIBUTES || (place & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return FailureWithHostText(kPathNotFound, kRunLogNoDirectoryReason);
  }
  return {};
}

FileFailure AppendRunLogLine(const std::string& hostPath, std::string_view line) {
  // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end of
  // the file as one step, whichever process writes. GENERIC_READ for the
  // lock, which LockFileEx takes only on a handle that may read or write.
  HANDLE file = CreateFileA(hostPath.c_str(), GENERIC_READ | FILE_APPEND_DATA,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return FailureFromWindowsError(GetLastError());
  const LogLock lock = TakeLogLock(file);
  if (lock == LogLock::Held || lock == LogLock::HeldPastBound) {
    CloseHandle(file);
    return FailureWithHostText(
        kPermissionDenied, lock == LogLock::Held ? kRunLogHeldReason : kRunLogHeldPastBoundReason);
  }
  LARGE_INTEGER before{};
  const bool sized = GetFileSizeEx(file, &before) != 0;
  DWORD error = 0;
  const DWORD written = AppendAll(file, line, &error);
  FileFailure failure;
  if (written != line.size()) {
    failure = FailureFromWindowsError(error);
    // Under the lock no other run has written since; without it nothing is
    // taken back, since another node's line may stand behind the part.
    if (lock == LogLock::Taken && sized && written > 0) {
      TakeBackPartOfLine(hostPath, before.QuadPart, written);
    }
  }
  // Closing the handle lets the lock go.
  CloseHandle(file);
  return failure;
}

}  // namespace visitlog
