/*
 * Maps each share mode to one fixed row of open parameters; it calls no API itself, so the caller
 * does the opening, locking and emptying.
 */
#include "platform/windows_open.h"

namespace visitlog {

WindowsOpen WindowsOpenFor(ShareMode mode) {
  using namespace win32_api;
  // Adds up to 7: other handles may read, write and delete while this one is open.
  constexpr uint32_t kDenyNone = kFileShareRead | kFileShareWrite | kFileShareDelete;
  constexpr uint32_t kDenyWrite = kFileShareRead;
  switch (mode) {
    case ShareMode::ReadDenyNone:
      return {kGenericRead,         kDenyNone,           kOpenExisting,
              kFileAttributeNormal, ShareLockKind::None, false};
    case ShareMode::ReadDenyWrite:
      return {kGenericRead,          kDenyWrite, kOpenExisting, kFileAttributeNormal,
              ShareLockKind::Shared, false};
    case ShareMode::ReadWriteDenyWrite:
      return {kGenericRead | kGenericWrite, kDenyWrite, kOpenAlways, kFileAttributeNormal,
              ShareLockKind::Exclusive,     false};
    case ShareMode::CreateDenyWrite:
      return {
          kGenericWrite, kDenyWrite, kOpenAlways, kFileAttributeNormal, ShareLockKind::Exclusive,
          true};
  }
  // Reached only by a value outside the four modes, which opens as ReadDenyNone does.
  return {kGenericRead, kDenyNone, kOpenExisting, kFileAttributeNormal, ShareLockKind::None, false};
}

}  // namespace visitlog
