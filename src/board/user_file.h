// The caller's user text, read from the board's user file ALLUSERS.DAT by
// record number: the 10-character text at byte 124 of the record.
#pragma once

#include <cstdint>
#include <string>

#include "base/file_names.h"
#include "board/bbs_config.h"

namespace visitlog {

namespace allusers {
inline constexpr int64_t kBaseRecordLength = 870;  // plus 4 bytes per conference
inline constexpr int64_t kTagOffset = 124;         // length-prefixed, capacity 10
inline constexpr size_t kTagCapacity = 10;
}  // namespace allusers

// The byte offset of record `recordNumber`, computed in 64 bits, so any
// HighestConference (also above 8191) and any record number give the true
// offset; a negative result lies before the file.
int64_t UserRecordStart(int32_t recordNumber, int16_t highestConference);

// The UserTag of the record (0 to 10 characters, as stored). A record beyond
// the end of the file gives an empty text; other failures end the run
// through the retrying user-file handler.
std::string ReadUserTag(int32_t recordNumber, const BbsConfig& config, const FileNames& names);

}  // namespace visitlog
