// The caller store VISITLOG.DAT as tests and tools write and read it, with
// this file's own offset table written from the store's format, not taken
// from the program: a wrong constant on either side shows in the tests.
//
//   header, 12 bytes: version text (4), day key yymmdd (int32), count (int32)
//   record, 77 bytes: Node, LogonTime, LogoffTime (int16 each), UserName (25),
//                     From (30), UserTag (10), Speed (int16), EcFlag (1 byte),
//                     carrier flag (1 byte, 255 = dropped), CallCount (int16)
// Integers are little-endian and signed; texts are blank-padded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace visitlog::tools {

namespace store_layout {
inline constexpr size_t kHeaderSize = 12;
inline constexpr size_t kRecordSize = 77;
inline constexpr size_t kVersion = 0, kVersionWidth = 4;
inline constexpr size_t kDayKey = 4, kCount = 8;
inline constexpr size_t kNode = 0, kLogonTime = 2, kLogoffTime = 4;
inline constexpr size_t kUserName = 6, kUserNameWidth = 25;
inline constexpr size_t kFrom = 31, kFromWidth = 30;
inline constexpr size_t kUserTag = 61, kUserTagWidth = 10;
inline constexpr size_t kSpeed = 71, kEcFlag = 73, kCarrierFlag = 74, kCallCount = 75;
}  // namespace store_layout

// One stored call.
struct SampleRecord {
  int Node = 1;
  int LogonTime = 1402;  // hhmm
  int LogoffTime = 1431;
  std::string UserName = "John Doe";
  std::string From = "Springfield, IL";
  std::string UserTag = "REGULAR";
  int Speed = 14400;
  char EcFlag = 'Y';
  bool Dropped = false;
  int CallCount = 12;
};

struct SampleStoreHeader {
  std::string Version = "3.30";
  int32_t DayKey = 0;
  int32_t Count = 0;
};

std::string StoreHeaderBytes(const SampleStoreHeader& header);
std::string StoreRecordBytes(const SampleRecord& record);
// A whole store: the header counting the records, then the records. The
// overrides give another version text or a count that is not the records'.
std::string StoreBytes(int32_t dayKey, const std::vector<SampleRecord>& records,
                       const std::string& version = "3.30",
                       std::optional<int32_t> count = std::nullopt);

// The header of a store of at least 12 bytes.
SampleStoreHeader ParseStoreHeader(const std::string& bytes);
// The record starting at `offset` (77 bytes must be there).
SampleRecord ParseStoreRecord(const std::string& bytes, size_t offset);
// The header's day key and count, and every counted record; throws when the
// file is shorter than its header or than the records it counts.
std::vector<SampleRecord> ParseStoreRecords(const std::string& bytes, int32_t* dayKey,
                                            int32_t* count);
// The signed little-endian integer of `width` bytes at `offset`.
int64_t LittleEndianAt(const std::string& bytes, size_t offset, int width);

}  // namespace visitlog::tools
