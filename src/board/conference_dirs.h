// The chosen conference's bulletin and display directories, from the board's
// CONFDESC.DAT, and the node number from the environment setting WCNODEID.
#pragma once

#include <cstdint>

#include "base/file_names.h"
#include "board/bbs_config.h"

namespace visitlog {

namespace confdesc {
inline constexpr int64_t kRecordLength = 600;
inline constexpr int64_t kBulletinDirOffset = 179;  // length-prefixed, capacity 67
inline constexpr int64_t kDisplayDirOffset = 451;   // length-prefixed, capacity 67
}  // namespace confdesc

// Fills config->BulletinDir and config->DisplayDir; ends the run through the
// conference-file handlers on any failure (a file too short for the
// conference's record ends it with the error-line report).
void ReadConferenceDirs(int16_t conference, const FileNames& names, BbsConfig* config);

// `wcnodeid` is the variable's text, or null when it is not set. A leading
// number other than 0 replaces config->NodeNumber.
void ResolveNodeNumber(const char* wcnodeid, BbsConfig* config);

}  // namespace visitlog
