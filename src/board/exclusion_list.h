// The sysop's exclusion list, VISITLOG.NOT in the board home directory:
// callers named there ("P:" user text, "U:" name, "N:" node) are left out of
// the display file. The file is optional: a missing one is no failure. One
// that is there but held by another process is tried again as other held
// board files are; if it still cannot be read the run goes on without it,
// and the loader says why, for the sysop (a run that cannot tell would list
// the very callers the sysop meant to keep out).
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

// `notRead`, when given, is set to what kept a VISITLOG.NOT that is there
// from being read ("<host path>: <reason>", and how many entries were kept
// when reading stopped part way), or to "" when the file was read to its
// end or is not there.
ExclusionList LoadExclusionList(const FileNames& names, std::string* notRead = nullptr);

}  // namespace visitlog
