// The sysop's exclusion list, VISITLOG.NOT in the board home directory:
// callers named there ("P:" user text, "U:" name, "N:" node) are left out of
// the display file. The file is optional; every failure is silent.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/file_names.h"

namespace visitlog {

inline constexpr int kMaxExclusionEntries = 50;
inline constexpr size_t kExclusionEntryWidth = 27;

struct ExclusionList {
  // Entries 1 to Count are Entries[0] to Entries[Count - 1]: left-trimmed,
  // upper-cased, cut or blank-padded to 27 characters.
  std::array<std::string, kMaxExclusionEntries> Entries;
  int16_t Count = 0;
};

ExclusionList LoadExclusionList(const FileNames& names);

}  // namespace visitlog
