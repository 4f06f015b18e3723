#include "store/store_format.h"

#include <cstring>
#include <type_traits>

namespace visitlog {

namespace {

namespace header_field {
constexpr size_t kVersion = 0;
constexpr size_t kDayKey = 4;
constexpr size_t kRecordCount = 8;
}  // namespace header_field

// The places of the table follow each other from the record's first byte
// to its last, and every number or flag field is as wide as its type.
constexpr bool FieldsFillTheRecord() {
  size_t next = 0;
  bool fit = true;
  ForEachCallerField(
      [&](FieldPlace place, const auto& field) {
        using Field = std::decay_t<decltype(field)>;
        fit = fit && place.Offset == next &&
              (std::is_same_v<Field, std::string_view> || sizeof(Field) == place.Width);
        next = place.Offset + place.Width;
      },
      CallerRecordView());
  return fit && next == kCallerRecordSize;
}
static_assert(FieldsFillTheRecord());

void EncodeText(uint8_t* out, std::string_view text, size_t width) {
  std::memset(out, ' ', width);
  // A fixed-width field: no terminator, by design.
  // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
  std::memcpy(out, text.data(), text.size() < width ? text.size() : width);
}

// One field of a view into its bytes.
template <typename Field>
void EncodeField(uint8_t* at, size_t width, const Field& field) {
  if constexpr (std::is_same_v<Field, std::string_view>) {
    EncodeText(at, field, width);
  } else if constexpr (std::is_same_v<Field, int16_t>) {
    EncodeFixed16(at, field);
  } else {
    static_assert(sizeof(Field) == 1);
    *at = static_cast<uint8_t>(field);
  }
}

// Every field of `to` set from the same field of `from` (a text from a view
// is copied, into the room its string already has).
template <typename To, typename From>
void CopyFields(const From& from, To* to) {
  ForEachCallerField([](FieldPlace, auto& mine, const auto& theirs) { mine = theirs; }, *to, from);
}

}  // namespace

void EncodeFixed16(uint8_t* out, int16_t value) {
  auto bits = static_cast<uint16_t>(value);
  out[0] = static_cast<uint8_t>(bits & 0xFF);
  out[1] = static_cast<uint8_t>(bits >> 8);
}

void EncodeFixed32(uint8_t* out, int32_t value) {
  auto bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>((bits >> (8 * i)) & 0xFF);
}

int32_t DecodeFixed32(const uint8_t* in) {
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(in[i]) << (8 * i);
  return static_cast<int32_t>(bits);
}

HeaderBytes EncodeStoreHeader(const StoreHeader& header) {
  HeaderBytes bytes{};
  EncodeText(bytes.data() + header_field::kVersion, header.Version, 4);
  EncodeFixed32(bytes.data() + header_field::kDayKey, header.DayKey);
  EncodeFixed32(bytes.data() + header_field::kRecordCount, header.RecordCount);
  return bytes;
}

StoreHeader DecodeStoreHeader(const HeaderBytes& bytes) {
  StoreHeader header;
  header.Version.assign(reinterpret_cast<const char*>(bytes.data() + header_field::kVersion), 4);
  header.DayKey = DecodeFixed32(bytes.data() + header_field::kDayKey);
  header.RecordCount = DecodeFixed32(bytes.data() + header_field::kRecordCount);
  return header;
}

CallerRecordView ViewOf(const CallerRecord& record) {
  CallerRecordView view;
  CopyFields(record, &view);
  return view;
}

RecordBytes EncodeCallerRecord(const CallerRecord& record) {
  RecordBytes bytes{};
  ForEachCallerField(
      [&bytes](FieldPlace place, const auto& field) {
        EncodeField(bytes.data() + place.Offset, place.Width, field);
      },
      ViewOf(record));
  return bytes;
}

CallerRecord DecodeCallerRecord(const RecordBytes& bytes) {
  CallerRecord record;
  DecodeCallerRecordInto(bytes.data(), &record);
  return record;
}

void DecodeCallerRecordInto(const uint8_t* bytes, CallerRecord* record) {
  CopyFields(ViewCallerRecord(bytes), record);
}

}  // namespace visitlog
