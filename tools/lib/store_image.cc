/*
 * Converts the caller store between structs and its byte image. Writing fills a zeroed string of
 * fixed size at the layout's offsets, and parsing reads the same offsets back, so both directions
 * share one table. StoreBytes joins the header and the records; ParseStoreRecords reads the header
 * first, because its count says how many records follow. Texts come back with their padding
 * blanks, so a parsed record need not equal the one written.
 */
#include "store_image.h"

#include <stdexcept>

namespace visitlog::tools {

namespace {

namespace layout = store_layout;

// Keeps only the low `width` bytes: 14400 (0x3840) in two bytes is 0x40, 0x38, but 38400 would
// read back as -27136. The bytes must already exist in the string.
void PutLittle(std::string& bytes, size_t offset, int64_t value, int width) {
  for (int i = 0; i < width; ++i) {
    bytes[offset + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

// Longer text is cut at the width, with no terminator: "GUEST" in 10 bytes is followed by five
// blanks.
void PutPadded(std::string& bytes, size_t offset, const std::string& text, size_t width) {
  for (size_t i = 0; i < width; ++i) bytes[offset + i] = i < text.size() ? text[i] : ' ';
}

}  // namespace

int64_t LittleEndianAt(const std::string& bytes, size_t offset, int width) {
  uint64_t value = 0;
  for (int i = 0; i < width; ++i) {
    value |= uint64_t{static_cast<uint8_t>(bytes.at(offset + static_cast<size_t>(i)))} << (8 * i);
  }
  // Extends the sign: FF FF at width 2 is 65535, bit 15 is set, and filling the upper bits gives
  // -1. Width 8 is left out because a shift by 64 is undefined.
  if (width < 8 && (value >> (8 * width - 1)) & 1) value |= ~uint64_t{0} << (8 * width);
  return static_cast<int64_t>(value);
}

std::string StoreHeaderBytes(const SampleStoreHeader& header) {
  std::string bytes(layout::kHeaderSize, '\0');
  PutPadded(bytes, layout::kVersion, header.Version, layout::kVersionWidth);
  PutLittle(bytes, layout::kDayKey, header.DayKey, 4);
  PutLittle(bytes, layout::kCount, header.Count, 4);
  return bytes;
}

std::string StoreRecordBytes(const SampleRecord& r) {
  std::string bytes(layout::kRecordSize, '\0');
  PutLittle(bytes, layout::kNode, r.Node, 2);
  PutLittle(bytes, layout::kLogonTime, r.LogonTime, 2);
  PutLittle(bytes, layout::kLogoffTime, r.LogoffTime, 2);
  PutPadded(bytes, layout::kUserName, r.UserName, layout::kUserNameWidth);
  PutPadded(bytes, layout::kFrom, r.From, layout::kFromWidth);
  PutPadded(bytes, layout::kUserTag, r.UserTag, layout::kUserTagWidth);
  PutLittle(bytes, layout::kSpeed, r.Speed, 2);
  bytes[layout::kEcFlag] = r.EcFlag;
  bytes[layout::kCarrierFlag] = static_cast<char>(r.Dropped ? 0xFF : 0);
  PutLittle(bytes, layout::kCallCount, r.CallCount, 2);
  return bytes;
}

std::string StoreBytes(int32_t dayKey, const std::vector<SampleRecord>& records,
                       const std::string& version, std::optional<int32_t> count) {
  // A given count goes in unchecked: one above the number of records makes ParseStoreRecords
  // throw, a lower one leaves the last records unread.
  std::string bytes =
      StoreHeaderBytes({version, dayKey, count.value_or(static_cast<int32_t>(records.size()))});
  for (const SampleRecord& record : records) bytes += StoreRecordBytes(record);
  return bytes;
}

SampleStoreHeader ParseStoreHeader(const std::string& bytes) {
  if (bytes.size() < layout::kHeaderSize) throw std::runtime_error("store shorter than its header");
  SampleStoreHeader header;
  header.Version = bytes.substr(layout::kVersion, layout::kVersionWidth);
  header.DayKey = static_cast<int32_t>(LittleEndianAt(bytes, layout::kDayKey, 4));
  header.Count = static_cast<int32_t>(LittleEndianAt(bytes, layout::kCount, 4));
  return header;
}

SampleRecord ParseStoreRecord(const std::string& bytes, size_t offset) {
  if (offset + layout::kRecordSize > bytes.size()) throw std::runtime_error("record cut short");
  SampleRecord r;
  r.Node = static_cast<int>(LittleEndianAt(bytes, offset + layout::kNode, 2));
  r.LogonTime = static_cast<int>(LittleEndianAt(bytes, offset + layout::kLogonTime, 2));
  r.LogoffTime = static_cast<int>(LittleEndianAt(bytes, offset + layout::kLogoffTime, 2));
  r.UserName = bytes.substr(offset + layout::kUserName, layout::kUserNameWidth);
  r.From = bytes.substr(offset + layout::kFrom, layout::kFromWidth);
  r.UserTag = bytes.substr(offset + layout::kUserTag, layout::kUserTagWidth);
  r.Speed = static_cast<int>(LittleEndianAt(bytes, offset + layout::kSpeed, 2));
  r.EcFlag = bytes[offset + layout::kEcFlag];
  // Only 255 means dropped. Without the cast a signed char would hold -1 and never equal 0xFF.
  r.Dropped = static_cast<uint8_t>(bytes[offset + layout::kCarrierFlag]) == 0xFF;
  r.CallCount = static_cast<int>(LittleEndianAt(bytes, offset + layout::kCallCount, 2));
  return r;
}

std::vector<SampleRecord> ParseStoreRecords(const std::string& bytes, int32_t* dayKey,
                                            int32_t* count) {
  // Both pointers are written without a null check, before the records are read, so they are set
  // even when a record is then found missing.
  const SampleStoreHeader header = ParseStoreHeader(bytes);
  *dayKey = header.DayKey;
  *count = header.Count;
  std::vector<SampleRecord> records;
  // A zero or negative count gives an empty list.
  for (int32_t k = 0; k < header.Count; ++k) {
    // Record 2 starts at 12 + 2 * 77 = 166, so the store must hold at least 243 bytes.
    const size_t at = layout::kHeaderSize + layout::kRecordSize * static_cast<size_t>(k);
    if (at + layout::kRecordSize > bytes.size()) {
      throw std::runtime_error("store counts missing records");
    }
    records.push_back(ParseStoreRecord(bytes, at));
  }
  return records;
}

}  // namespace visitlog::tools
