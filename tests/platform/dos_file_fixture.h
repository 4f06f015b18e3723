// What the DosFile tests of every host share: a one-off open, and the
// handles that show a closed second handle must not drop the update's lock.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/dos_file.h"
#include "platform/failure.h"
#include "temp_tree.h"

namespace visitlog {

// The failure number of opening `path` in `mode`; the handle is closed
// again at once.
inline int TryOpen(const std::string& path, ShareMode mode) {
  DosFile file;
  return OpenDosFile(path, mode, &file).Number;
}

// `store` (written anew) held open for updating in `update`, after a
// display handle of the same file was opened and closed again: a classic
// POSIX lock would be dropped by that close, and nothing may be.
inline void HoldStoreAfterClosingADisplayHandle(const std::string& store, DosFile* update) {
  tools::WriteFileBytes(store, "x");
  ASSERT_EQ(OpenDosFile(store, ShareMode::ReadWriteDenyWrite, update).Number, kNoFailure);
  {
    DosFile display;
    ASSERT_EQ(OpenDosFile(store, ShareMode::ReadDenyNone, &display).Number, kNoFailure);
  }
}

}  // namespace visitlog
