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

// How the file's text was written. Editors save it as code page 437 (the
// board's own), as UTF-8 with or without a byte-order mark, or as UTF-16
// with one. A file without a mark is UTF-8 when every line read is UTF-8
// and one of them holds a character beyond ASCII; else it is code page 437,
// read byte for byte as always (a code page 437 list that is also valid
// UTF-8 needs a box-drawing or Greek byte right before an accented one in
// every such place, which no list of names holds).
enum class ExclusionEncoding { Cp437, Utf8, Utf8WithMark, Utf16Le, Utf16Be };

struct ExclusionList {
  // Entries 1 to Count are Entries[0] to Entries[Count - 1]: left-trimmed,
  // upper-cased, cut or blank-padded to 27 characters, in code page 437.
  std::array<std::string, kMaxExclusionEntries> Entries;
  int16_t Count = 0;
  ExclusionEncoding Encoding = ExclusionEncoding::Cp437;
  // An entry of a Unicode file holding a character code page 437 lacks
  // (within its 27) matches no caller: no board name can hold it. Its
  // Entries text has "?" there; AsWritten[i] is the entry as the file
  // wrote it (UTF-8), for --check.
  std::array<bool, kMaxExclusionEntries> Unmatchable{};
  std::array<std::string, kMaxExclusionEntries> AsWritten;
};

// "code page 437", "UTF-8", "UTF-8 with a byte-order mark", "UTF-16LE with
// a byte-order mark", "UTF-16BE with a byte-order mark".
const char* ExclusionEncodingName(ExclusionEncoding encoding);

// `notRead`, when given, is set to what kept a VISITLOG.NOT that is there
// from being read ("<host path>: <reason>", and how many entries were kept
// when reading stopped part way), or to "" when the file was read to its
// end or is not there.
ExclusionList LoadExclusionList(const FileNames& names, std::string* notRead = nullptr);

}  // namespace visitlog
