// The caller store's file layout, VISITLOG.DAT: a 12-byte StoreHeader, then
// 77-byte CallerRecords, record k at offset 12 + 77k. Numbers are
// little-endian two's complement; texts are code page 437, blank-padded to
// their width, with no terminator and no length byte. This is the one place
// that encodes and decodes them.
//
//   header   0 Version "3.30" (4)  4 DayKey (i32)  8 RecordCount (i32)
//   record   the fields of record_field below, each at its place
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace visitlog {

inline constexpr size_t kStoreHeaderSize = 12;
inline constexpr size_t kCallerRecordSize = 77;
inline constexpr char kStoreVersion[] = "3.30";
inline constexpr uint8_t kCarrierDropped = 255;

// Where a field lies in its record's bytes.
struct FieldPlace {
  size_t Offset;
  size_t Width;
};

// The record's fields, in file order.
namespace record_field {
inline constexpr FieldPlace kNode{0, 2};
inline constexpr FieldPlace kLogonTime{2, 2};
inline constexpr FieldPlace kLogoffTime{4, 2};
inline constexpr FieldPlace kUserName{6, 25};
inline constexpr FieldPlace kFrom{31, 30};
inline constexpr FieldPlace kUserTag{61, 10};
inline constexpr FieldPlace kSpeed{71, 2};
inline constexpr FieldPlace kEcFlag{73, 1};
inline constexpr FieldPlace kCarrierFlag{74, 1};
inline constexpr FieldPlace kCallCount{75, 2};
}  // namespace record_field

inline constexpr size_t kUserNameWidth = record_field::kUserName.Width;
inline constexpr size_t kFromWidth = record_field::kFrom.Width;
inline constexpr size_t kUserTagWidth = record_field::kUserTag.Width;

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

// Calls visit(place, records.Field...) for every field, in file order, with
// the same field of each record given (a CallerRecord or a CallerRecordView,
// which name their fields alike). The one list that ties each field to its
// place: encoding, viewing and copying all go through it.
template <typename Visit, typename... Records>
constexpr void ForEachCallerField(Visit&& visit, Records&&... records) {
  using namespace record_field;
  visit(kNode, records.Node...);
  visit(kLogonTime, records.LogonTime...);
  visit(kLogoffTime, records.LogoffTime...);
  visit(kUserName, records.UserName...);
  visit(kFrom, records.From...);
  visit(kUserTag, records.UserTag...);
  visit(kSpeed, records.Speed...);
  visit(kEcFlag, records.EcFlag...);
  visit(kCarrierFlag, records.CarrierFlag...);
  visit(kCallCount, records.CallCount...);
}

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
// The same into an existing record, reusing its texts' room.
void DecodeCallerRecordInto(const uint8_t* bytes, CallerRecord* record);
// The record at `bytes` (kCallerRecordSize of them) in place.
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
  CallerRecordView view;
  ForEachCallerField(
      [bytes](FieldPlace place, auto& field) {
        using Field = std::decay_t<decltype(field)>;
        const uint8_t* at = bytes + place.Offset;
        if constexpr (std::is_same_v<Field, std::string_view>) {
          field = std::string_view(reinterpret_cast<const char*>(at), place.Width);
        } else if constexpr (std::is_same_v<Field, int16_t>) {
          field = DecodeFixed16(at);
        } else {
          field = static_cast<Field>(*at);  // a one-byte field
        }
      },
      view);
  return view;
}

}  // namespace visitlog
