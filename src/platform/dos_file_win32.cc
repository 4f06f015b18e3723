// DosFile on Windows, opened by the table of windows_open.h. The share flags
// of CreateFile are the DOS share modes themselves, so a Windows node refuses
// exactly what DOS would; on top, the same one-byte lock as the POSIX build
// at kShareLockOffset (LockFileEx), so Windows and POSIX nodes on one store
// refuse each other the same way.
//
// The handle lives in a C runtime descriptor (_open_osfhandle), so DosFile
// keeps one integer on every host. Positioned reads and writes move the
// handle's own position, which text reading goes on from; hence the rule in
// dos_file.h that a file is read by position or as text lines, never both.
#include "platform/dos_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <limits>
#include <string>

#include "platform/dos_file_host.h"
#include "platform/failure.h"
#include "platform/failure_host.h"
#include "platform/wide_text_win32.h"
#include "platform/windows_open.h"

namespace visitlog {

namespace {

FileFailure LastFailure() {
  return FailureFromWindowsError(GetLastError());
}

HANDLE HandleOf(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

OVERLAPPED At(int64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  return at;
}

// The table's numbers are the Windows API's own.
static_assert(win32_api::kGenericRead == GENERIC_READ && win32_api::kGenericWrite == GENERIC_WRITE);
static_assert(win32_api::kFileShareRead == FILE_SHARE_READ &&
              win32_api::kFileShareWrite == FILE_SHARE_WRITE &&
              win32_api::kFileShareDelete == FILE_SHARE_DELETE);
static_assert(win32_api::kOpenExisting == OPEN_EXISTING && win32_api::kOpenAlways == OPEN_ALWAYS);
static_assert(win32_api::kFileAttributeNormal == FILE_ATTRIBUTE_NORMAL);

// Takes the share lock the table gives, without waiting.
FileFailure TakeShareLock(HANDLE handle, ShareLockKind lock) {
  if (lock == ShareLockKind::None) return {};
  DWORD flags = LOCKFILE_FAIL_IMMEDIATELY;
  if (lock == ShareLockKind::Exclusive) flags |= LOCKFILE_EXCLUSIVE_LOCK;
  OVERLAPPED at = At(kShareLockOffset);
  if (LockFileEx(handle, flags, 0, 1, 0, &at)) return {};
  DWORD error = GetLastError();
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_SHARING_VIOLATION) {
    return FailureOf(kPermissionDenied);
  }
  return FailureFromWindowsError(error);
}

bool IsDirectory(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

FileFailure OpenHostFile(const std::string& hostPath, ShareMode mode, int* fdOut) {
  if (LookingOnly() && mode != ShareMode::ReadDenyNone) {
    return FailureWithHostText(kPermissionDenied, "a check opens nothing for writing");
  }
  std::wstring path = HostTextToWide(hostPath);
  const WindowsOpen how = WindowsOpenFor(mode);
  HANDLE handle = CreateFileW(path.c_str(), how.DesiredAccess, how.ShareMode, nullptr,
                              how.CreationDisposition, how.FlagsAndAttributes, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    // Windows refuses to open a directory as a file with "access denied";
    // the POSIX build and DOS name it for what it is.
    if (error == ERROR_ACCESS_DENIED && IsDirectory(path)) return FailureOf(kPathFileAccess);
    return FailureFromWindowsError(error);
  }
  // A device (CON, NUL, COM1) or a pipe is no board file.
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return FailureOf(kPathFileAccess);
  }
  if (FileFailure failure = TakeShareLock(handle, how.Lock)) {
    CloseHandle(handle);
    return failure;
  }
  if (how.EmptiedOnceLocked) {
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) || !SetEndOfFile(handle)) {
      FileFailure failure = LastFailure();
      CloseHandle(handle);
      return failure;
    }
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return FailureOf(kTooManyFiles);
  }
  *fdOut = fd;
  return {};
}

FileFailure CloseHostFile(int fd) {
  // Released explicitly: Windows frees a closed handle's locks only "soon".
  OVERLAPPED at = At(kShareLockOffset);
  UnlockFileEx(HandleOf(fd), 0, 1, 0, &at);  // fails harmlessly when none was taken
  if (_close(fd) != 0) return FailureOf(kIoError);
  return {};
}

FileFailure ReadNextHostBytes(int fd, char* buffer, size_t size, size_t* got) {
  *got = 0;
  DWORD n = 0;
  DWORD ask = static_cast<DWORD>(std::min<size_t>(size, std::numeric_limits<DWORD>::max()));
  if (!ReadFile(HandleOf(fd), buffer, ask, &n, nullptr)) return LastFailure();
  *got = n;
  return {};
}

FileFailure DeleteHostFile(const std::string& hostPath) {
  if (!DeleteFileW(HostTextToWide(hostPath).c_str())) return LastFailure();
  return {};
}

namespace {

// Whether this account's token is granted `wanted` (generic file rights) on
// `path` by its security descriptor, asked without opening it: the failure
// 70 when not.
FileFailure CheckRights(const std::wstring& path, DWORD wanted) {
  constexpr SECURITY_INFORMATION kWhat =
      OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  DWORD needed = 0;
  GetFileSecurityW(path.c_str(), kWhat, nullptr, 0, &needed);
  if (needed == 0) {
    const DWORD error = GetLastError();
    // A file system that keeps no security (FAT, some shares) refuses nobody.
    if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) return {};
    return FailureFromWindowsError(error);
  }
  std::string descriptor(needed, '\0');
  auto* security = reinterpret_cast<PSECURITY_DESCRIPTOR>(descriptor.data());
  if (!GetFileSecurityW(path.c_str(), kWhat, security, needed, &needed)) return LastFailure();
  HANDLE process = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE, &process)) {
    return LastFailure();
  }
  HANDLE token = nullptr;
  const BOOL duplicated = DuplicateToken(process, SecurityImpersonation, &token);
  CloseHandle(process);
  if (!duplicated) return LastFailure();
  GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                             FILE_ALL_ACCESS};
  DWORD access = wanted;
  MapGenericMask(&access, &mapping);
  PRIVILEGE_SET privileges{};
  DWORD privilegesSize = sizeof privileges;
  DWORD granted = 0;
  BOOL allowed = FALSE;
  const BOOL asked = AccessCheck(security, token, access, &mapping, &privileges, &privilegesSize,
                                 &granted, &allowed);
  const DWORD error = GetLastError();
  CloseHandle(token);
  if (!asked) return FailureFromWindowsError(error);
  if (!allowed) return FailureFromWindowsError(ERROR_ACCESS_DENIED);
  return {};
}

}  // namespace

FileFailure FlushHostFile(int fd) {
  if (!FlushFileBuffers(HandleOf(fd))) return LastFailure();
  return {};
}

FileFailure MakeHostDirectory(const std::string& hostPath) {
  const std::wstring path = HostTextToWide(hostPath);
  if (CreateDirectoryW(path.c_str(), nullptr)) return {};
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS) {
    if (IsDirectory(path)) return {};
    return FailureOf(kPathFileAccess);
  }
  return FailureFromWindowsError(error);
}

FileFailure ProbeHostFile(const std::string& hostPath, ShareMode mode, bool* held) {
  *held = false;
  const std::wstring path = HostTextToWide(hostPath);
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const bool writes = mode == ShareMode::ReadWriteDenyWrite || mode == ShareMode::CreateDenyWrite;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FailureOf(kPathFileAccess);
    if (writes && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
      return FailureWithHostText(kPermissionDenied, "the file has the Read-only attribute");
    }
    if (FileFailure failure = CheckRights(path, WindowsOpenFor(mode).DesiredAccess)) {
      return failure;
    }
    // Opened for reading only and with no lock, for a moment: another
    // handle that denies reading refuses it, and for a mode that writes, so
    // does another handle that writes (a node's update or display handle),
    // since this one shares no writing, as the run's own open would not.
    // Nothing is made, emptied, written or held.
    const DWORD share = writes ? FILE_SHARE_READ : kShareAll;
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      // Another handle's share mode, not this account's rights.
      if (error == ERROR_SHARING_VIOLATION) {
        *held = true;
        return FailureWithHostText(kPermissionDenied, "held by another process now");
      }
      return FailureFromWindowsError(error);
    }
    const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
    CloseHandle(handle);
    return disk ? FileFailure{} : FailureOf(kPathFileAccess);
  }
  const DWORD error = GetLastError();
  if (error != ERROR_FILE_NOT_FOUND || !writes) return FailureFromWindowsError(error);
  // The file would be made: its directory must let this account add a file.
  const size_t slash = path.find_last_of(L"\\/");
  const std::wstring directory = slash == std::wstring::npos ? L"." : path.substr(0, slash + 1);
  return CheckRights(directory, FILE_ADD_FILE);
}

FileFailure ProbeHostDelete(const std::string& hostPath) {
  const std::wstring path = HostTextToWide(hostPath);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastFailure();
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return FailureWithHostText(kPermissionDenied, "the file has the Read-only attribute");
  }
  // The file's own right to be deleted, or its directory's to delete a child.
  if (!CheckRights(path, DELETE)) return {};
  const size_t slash = path.find_last_of(L"\\/");
  const std::wstring directory = slash == std::wstring::npos ? L"." : path.substr(0, slash + 1);
  return CheckRights(directory, FILE_DELETE_CHILD);
}

FileFailure ReadHostAt(int fd, int64_t offset, uint8_t* buffer, size_t size, size_t* got) {
  *got = 0;
  HANDLE handle = HandleOf(fd);
  while (*got < size) {
    OVERLAPPED at = At(offset + static_cast<int64_t>(*got));
    DWORD ask =
        static_cast<DWORD>(std::min<size_t>(size - *got, std::numeric_limits<DWORD>::max()));
    DWORD n = 0;
    if (!ReadFile(handle, buffer + *got, ask, &n, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;  // offset at or past the end
      return LastFailure();
    }
    if (n == 0) break;
    *got += n;
  }
  return {};
}

FileFailure WriteHostAt(int fd, int64_t offset, const uint8_t* bytes, size_t size) {
  HANDLE handle = HandleOf(fd);
  size_t done = 0;
  while (done < size) {
    OVERLAPPED at = At(offset + static_cast<int64_t>(done));
    DWORD ask =
        static_cast<DWORD>(std::min<size_t>(size - done, std::numeric_limits<DWORD>::max()));
    DWORD n = 0;
    if (!WriteFile(handle, bytes + done, ask, &n, &at)) return LastFailure();
    if (n == 0) return FailureOf(kDiskFull);
    done += n;
  }
  return {};
}

FileFailure HostFileLength(int fd, int64_t* length) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(HandleOf(fd), &size)) return LastFailure();
  *length = static_cast<int64_t>(size.QuadPart);
  return {};
}

}  // namespace visitlog
