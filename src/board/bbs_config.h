// The board's main configuration, MAKEWILD.DAT in the board home directory,
// read at fixed offsets into BbsConfig. The conference directories are added
// by ReadConferenceDirs and the node number by ResolveNodeNumber.
#pragma once

#include <cstdint>
#include <string>

#include "base/file_names.h"

namespace visitlog {

struct BbsConfig {
  std::string BoardName;   // 0 to 30 characters
  std::string SysopName;   // first name, a blank, last name; upper-cased
  std::string DataPath;    // plain prefix of ALLUSERS.DAT and VISITLOG.DAT
  int16_t NodeNumber = 0;  // the configuration's byte, then WCNODEID
  int16_t HighestConference = 0;
  std::string BulletinDir;  // of the chosen conference
  std::string DisplayDir;   // of the chosen conference
};

// MAKEWILD.DAT as this program reads it: offsets from the first byte.
namespace makewild {
inline constexpr int64_t kFirstNameOffset = 6;            // length-prefixed, capacity 15
inline constexpr int64_t kLastNameOffset = 22;            // length-prefixed, capacity 15
inline constexpr int64_t kBoardNameOffset = 64;           // length-prefixed, capacity 30
inline constexpr int64_t kDataPathOffset = 163;           // length-prefixed, capacity 67
inline constexpr int64_t kNodeByteOffset = 794;           // unsigned byte
inline constexpr int64_t kHighestConferenceOffset = 803;  // signed 16-bit little-endian
inline constexpr size_t kNameCapacity = 15;
inline constexpr size_t kBoardNameCapacity = 30;
inline constexpr size_t kPathCapacity = 67;
}  // namespace makewild

// Reads .\..\..\MAKEWILD.DAT. Ends the run through the configuration
// handlers on any failure: cannot-access when the file cannot be reached,
// the error-line report when a read fails (a file too short gives 62).
BbsConfig ReadBbsConfig(const FileNames& names);

// A length-prefixed text: one length byte, then `capacity` characters, of
// which the first min(length, capacity) are the text.
std::string DecodeLengthPrefixed(const uint8_t* field, size_t capacity);

}  // namespace visitlog
