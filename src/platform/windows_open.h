// How a Windows node opens a board file in each share mode: what it gives
// CreateFileW (access, share flags, creation disposition, attributes), the
// one-byte LockFileEx at kShareLockOffset it takes on the handle, and whether
// the file is emptied once that lock is held. The Windows half of DosFile
// opens by this table, and hold_file prints it, so a check standing in for a
// Windows node on a file server's wire sends exactly what the program would.
// The numbers are the Windows API's own (the Windows half asserts so); the
// table is built on every host.
#pragma once

#include <cstdint>

#include "platform/dos_file.h"

namespace visitlog {

namespace win32_api {
inline constexpr uint32_t kGenericRead = 0x80000000;
inline constexpr uint32_t kGenericWrite = 0x40000000;
inline constexpr uint32_t kFileShareRead = 0x1;
inline constexpr uint32_t kFileShareWrite = 0x2;
inline constexpr uint32_t kFileShareDelete = 0x4;
inline constexpr uint32_t kOpenExisting = 3;
inline constexpr uint32_t kOpenAlways = 4;
inline constexpr uint32_t kFileAttributeNormal = 0x80;
}  // namespace win32_api

// The LockFileEx taken at kShareLockOffset (one byte, failing at once).
enum class ShareLockKind { None, Shared, Exclusive };

struct WindowsOpen {
  uint32_t DesiredAccess;
  uint32_t ShareMode;
  uint32_t CreationDisposition;
  uint32_t FlagsAndAttributes;
  ShareLockKind Lock;
  // Emptied (SetEndOfFile at 0) only once the lock is held: never
  // CREATE_ALWAYS, so a refused open destroys nothing another node writes.
  bool EmptiedOnceLocked;
};

WindowsOpen WindowsOpenFor(ShareMode mode);

}  // namespace visitlog
