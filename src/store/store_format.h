// The caller store's file layout, VISITLOG.DAT: a 12-byte StoreHeader, then
// 77-byte CallerRecords, record k at offset 12 + 77k. Numbers are
// little-endian two's complement; texts are code page 437, blank-padded to
// their width, with no terminator and no length byte. This is the one place
// that encodes and decodes them.
//
//   header   0 Version "3.30" (4)  4 DayKey (i32)  8 RecordCount (i32)
//   record   0 Node (i16)  2 LogonTime (i16, hhmm)  4 LogoffTime (i16, hhmm)
//            6 UserName (25)  31 From (30)  61 UserTag (10)  71 Speed (i16)
//           73 EcFlag (1)  74 CarrierFlag (1: 255 dropped)  75 CallCount (i16)
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace visitlog {

inline constexpr size_t kStoreHeaderSize = 12;
inline constexpr size_t kCallerRecordSize = 77;
inline constexpr char kStoreVersion[] = "3.30";
inline constexpr uint8_t kCarrierDropped = 255;

// Where each field of a record starts.
namespace record_field {
inline constexpr size_t kNode = 0;
inline constexpr size_t kLogonTime = 2;
inline constexpr size_t kLogoffTime = 4;
inline constexpr size_t kUserName = 6;
inline constexpr size_t kFrom = 31;
inline constexpr size_t kUserTag = 61;
inline constexpr size_t kSpeed = 71;
inline constexpr size_t kEcFlag = 73;
inline constexpr size_t kCarrierFlag = 74;
inline constexpr size_t kCallCount = 75;
}  // namespace record_field

inline constexpr size_t kUserNameWidth = 25;
inline constexpr size_t kFromWidth = 30;
inline constexpr size_t kUserTagWidth = 10;

struct StoreHeader {
  std::string Version;  // 4 characters
  int32_t DayKey = 0;
  int32_t RecordCount = 0;
};

struct CallerRecord {
  int16_t Node = 0;
  int16_t LogonTime = 0;   // hhmm
  int16_t LogoffTime = 0;  // hhmm
  std::string UserName;    // 25 characters once encoded
  std::string From;        // 30
  std::string UserTag;     // 10
  int16_t Speed = 0;       // 0 is a local log-on
  char EcFlag = ' ';
  uint8_t CarrierFlag = 0;
  int16_t CallCount = 0;
};

// A record read in place: the numbers decoded, the texts views of the
// record's own bytes at their full widths (valid while those bytes are). The
// listing reads a whole day this way, copying no text.
struct CallerRecordView {
  int16_t Node = 0;
  int16_t LogonTime = 0;
  int16_t LogoffTime = 0;
  std::string_view UserName;
  std::string_view From;
  std::string_view UserTag;
  int16_t Speed = 0;
  char EcFlag = ' ';
  uint8_t CarrierFlag = 0;
  int16_t CallCount = 0;
};

using HeaderBytes = std::array<uint8_t, kStoreHeaderSize>;
using RecordBytes = std::array<uint8_t, kCallerRecordSize>;

// The file offset of record k, counting from 0.
inline int64_t CallerRecordOffset(int64_t k) {
  return static_cast<int64_t>(kStoreHeaderSize) + static_cast<int64_t>(kCallerRecordSize) * k;
}

HeaderBytes EncodeStoreHeader(const StoreHeader& header);
StoreHeader DecodeStoreHeader(const HeaderBytes& bytes);
// Texts are cut or blank-padded to their widths.
RecordBytes EncodeCallerRecord(const CallerRecord& record);
// Texts come back at their full widths, blanks included.
CallerRecord DecodeCallerRecord(const RecordBytes& bytes);
// The same into an existing record, reusing its texts' room: the listing
// decodes a whole day through one record.
void DecodeCallerRecordInto(const uint8_t* bytes, CallerRecord* record);
// The record at `bytes` (kCallerRecordSize of them) in place. Inline: the
// listing views every record of the day.
CallerRecordView ViewCallerRecord(const uint8_t* bytes);
// A decoded record seen as a view (its texts as they are, of any length).
CallerRecordView ViewOf(const CallerRecord& record);

// Little-endian fixed-width integers.
void EncodeFixed16(uint8_t* out, int16_t value);
void EncodeFixed32(uint8_t* out, int32_t value);
inline int16_t DecodeFixed16(const uint8_t* in) {
  return static_cast<int16_t>(static_cast<uint16_t>(in[0] | (in[1] << 8)));
}
int32_t DecodeFixed32(const uint8_t* in);

inline CallerRecordView ViewCallerRecord(const uint8_t* bytes) {
  using namespace record_field;
  auto text = [bytes](size_t offset, size_t width) {
    return std::string_view(reinterpret_cast<const char*>(bytes + offset), width);
  };
  CallerRecordView view;
  view.Node = DecodeFixed16(bytes + kNode);
  view.LogonTime = DecodeFixed16(bytes + kLogonTime);
  view.LogoffTime = DecodeFixed16(bytes + kLogoffTime);
  view.UserName = text(kUserName, kUserNameWidth);
  view.From = text(kFrom, kFromWidth);
  view.UserTag = text(kUserTag, kUserTagWidth);
  view.Speed = DecodeFixed16(bytes + kSpeed);
  view.EcFlag = static_cast<char>(bytes[kEcFlag]);
  view.CarrierFlag = bytes[kCarrierFlag];
  view.CallCount = DecodeFixed16(bytes + kCallCount);
  return view;
}

}  // namespace visitlog
