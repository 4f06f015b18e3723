#include "store/store_format.h"

#include <cstring>

namespace visitlog {

namespace {

namespace field {
using namespace record_field;
constexpr size_t kVersion = 0;
constexpr size_t kDayKey = 4;
constexpr size_t kRecordCount = 8;
}  // namespace field

void EncodeText(uint8_t* out, const std::string& text, size_t width) {
  std::memset(out, ' ', width);
  // A fixed-width field: no terminator, by design.
  // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
  std::memcpy(out, text.data(), text.size() < width ? text.size() : width);
}

std::string DecodeText(const uint8_t* in, size_t width) {
  return std::string(reinterpret_cast<const char*>(in), width);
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
  EncodeText(bytes.data() + field::kVersion, header.Version, 4);
  EncodeFixed32(bytes.data() + field::kDayKey, header.DayKey);
  EncodeFixed32(bytes.data() + field::kRecordCount, header.RecordCount);
  return bytes;
}

StoreHeader DecodeStoreHeader(const HeaderBytes& bytes) {
  StoreHeader header;
  header.Version = DecodeText(bytes.data() + field::kVersion, 4);
  header.DayKey = DecodeFixed32(bytes.data() + field::kDayKey);
  header.RecordCount = DecodeFixed32(bytes.data() + field::kRecordCount);
  return header;
}

RecordBytes EncodeCallerRecord(const CallerRecord& record) {
  RecordBytes bytes{};
  EncodeFixed16(bytes.data() + field::kNode, record.Node);
  EncodeFixed16(bytes.data() + field::kLogonTime, record.LogonTime);
  EncodeFixed16(bytes.data() + field::kLogoffTime, record.LogoffTime);
  EncodeText(bytes.data() + field::kUserName, record.UserName, kUserNameWidth);
  EncodeText(bytes.data() + field::kFrom, record.From, kFromWidth);
  EncodeText(bytes.data() + field::kUserTag, record.UserTag, kUserTagWidth);
  EncodeFixed16(bytes.data() + field::kSpeed, record.Speed);
  bytes[field::kEcFlag] = static_cast<uint8_t>(record.EcFlag);
  bytes[field::kCarrierFlag] = record.CarrierFlag;
  EncodeFixed16(bytes.data() + field::kCallCount, record.CallCount);
  return bytes;
}

CallerRecord DecodeCallerRecord(const RecordBytes& bytes) {
  CallerRecord record;
  DecodeCallerRecordInto(bytes.data(), &record);
  return record;
}

void DecodeCallerRecordInto(const uint8_t* bytes, CallerRecord* record) {
  // Texts of the same width keep their room: no allocation after the first record.
  auto text = [bytes](std::string* to, size_t offset, size_t width) {
    to->resize(width);
    std::memcpy(to->data(), bytes + offset, width);
  };
  record->Node = DecodeFixed16(bytes + field::kNode);
  record->LogonTime = DecodeFixed16(bytes + field::kLogonTime);
  record->LogoffTime = DecodeFixed16(bytes + field::kLogoffTime);
  text(&record->UserName, field::kUserName, kUserNameWidth);
  text(&record->From, field::kFrom, kFromWidth);
  text(&record->UserTag, field::kUserTag, kUserTagWidth);
  record->Speed = DecodeFixed16(bytes + field::kSpeed);
  record->EcFlag = static_cast<char>(bytes[field::kEcFlag]);
  record->CarrierFlag = bytes[field::kCarrierFlag];
  record->CallCount = DecodeFixed16(bytes + field::kCallCount);
}

CallerRecordView ViewOf(const CallerRecord& record) {
  CallerRecordView view;
  view.Node = record.Node;
  view.LogonTime = record.LogonTime;
  view.LogoffTime = record.LogoffTime;
  view.UserName = record.UserName;
  view.From = record.From;
  view.UserTag = record.UserTag;
  view.Speed = record.Speed;
  view.EcFlag = record.EcFlag;
  view.CarrierFlag = record.CarrierFlag;
  view.CallCount = record.CallCount;
  return view;
}

}  // namespace visitlog
