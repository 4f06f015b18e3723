// The record's bytes against a table of the store's layout written out here:
// each field read from its own place, a record encoded into the same bytes,
// and a decoded record, its view and the record's view in place agreeing.
#include "store/store_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace visitlog {
namespace {

// The record's layout as this test knows it.
constexpr size_t kNodeAt = 0, kLogonAt = 2, kLogoffAt = 4, kNameAt = 6, kFromAt = 31, kTagAt = 61,
                 kSpeedAt = 71, kEcAt = 73, kCarrierAt = 74, kCallsAt = 75;

void PutLittle16(RecordBytes* bytes, size_t at, uint16_t value) {
  (*bytes)[at] = static_cast<uint8_t>(value & 0xFF);
  (*bytes)[at + 1] = static_cast<uint8_t>(value >> 8);
}

void PutText(RecordBytes* bytes, size_t at, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) (*bytes)[at + i] = static_cast<uint8_t>(text[i]);
}

// Every byte distinct from its neighbours' fields: a field read one byte
// off, or from another field's place, comes back wrong.
RecordBytes SampleBytes() {
  RecordBytes bytes{};
  PutLittle16(&bytes, kNodeAt, 0x0102);
  PutLittle16(&bytes, kLogonAt, 1402);
  PutLittle16(&bytes, kLogoffAt, 0xFFFE);  // -2
  PutText(&bytes, kNameAt, "Jean-Paul Smith, the 25th");
  PutText(&bytes, kFromAt, "Springfield, Illinois, U.S.A.\xae");
  PutText(&bytes, kTagAt, "REGULAR\x01@Z");
  PutLittle16(&bytes, kSpeedAt, 0x8000);  // -32768
  bytes[kEcAt] = 'N';
  bytes[kCarrierAt] = 255;
  PutLittle16(&bytes, kCallsAt, 0x7FFF);
  return bytes;
}

TEST(StoreFormatTest, EachFieldIsReadFromItsPlace) {
  const RecordBytes bytes = SampleBytes();
  const CallerRecord record = DecodeCallerRecord(bytes);
  EXPECT_EQ(record.Node, 0x0102);
  EXPECT_EQ(record.LogonTime, 1402);
  EXPECT_EQ(record.LogoffTime, -2);
  EXPECT_EQ(record.UserName, "Jean-Paul Smith, the 25th");
  EXPECT_EQ(record.From, "Springfield, Illinois, U.S.A.\xae");
  EXPECT_EQ(record.UserTag, "REGULAR\x01@Z");
  EXPECT_EQ(record.Speed, -32768);
  EXPECT_EQ(record.EcFlag, 'N');
  EXPECT_EQ(record.CarrierFlag, 255);
  EXPECT_EQ(record.CallCount, 32767);
}

TEST(StoreFormatTest, TheViewInPlaceAndTheDecodedRecordAgree) {
  const RecordBytes bytes = SampleBytes();
  const CallerRecordView view = ViewCallerRecord(bytes.data());
  const CallerRecord record = DecodeCallerRecord(bytes);
  const CallerRecordView decoded = ViewOf(record);
  EXPECT_EQ(view.Node, decoded.Node);
  EXPECT_EQ(view.LogonTime, decoded.LogonTime);
  EXPECT_EQ(view.LogoffTime, decoded.LogoffTime);
  EXPECT_EQ(view.UserName, decoded.UserName);
  EXPECT_EQ(view.From, decoded.From);
  EXPECT_EQ(view.UserTag, decoded.UserTag);
  EXPECT_EQ(view.Speed, decoded.Speed);
  EXPECT_EQ(view.EcFlag, decoded.EcFlag);
  EXPECT_EQ(view.CarrierFlag, decoded.CarrierFlag);
  EXPECT_EQ(view.CallCount, decoded.CallCount);
  // The view's texts are the record's own bytes.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(view.UserName.data()), bytes.data() + kNameAt);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(view.From.data()), bytes.data() + kFromAt);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(view.UserTag.data()), bytes.data() + kTagAt);
}

TEST(StoreFormatTest, EncodingGivesBackEveryByte) {
  const RecordBytes bytes = SampleBytes();
  EXPECT_EQ(EncodeCallerRecord(DecodeCallerRecord(bytes)), bytes);
}

TEST(StoreFormatTest, TextsAreCutOrBlankPaddedToTheirWidths) {
  CallerRecord record;
  record.UserName = "Al";
  record.From = std::string(40, 'x');
  record.UserTag = "";
  const RecordBytes bytes = EncodeCallerRecord(record);
  const std::string all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  EXPECT_EQ(all.substr(kNameAt, 25), "Al" + std::string(23, ' '));
  EXPECT_EQ(all.substr(kFromAt, 30), std::string(30, 'x'));
  EXPECT_EQ(all.substr(kTagAt, 10), std::string(10, ' '));
  EXPECT_EQ(bytes[kSpeedAt], 0);  // the cut text stops at its field's end
}

TEST(StoreFormatTest, DecodingIntoARecordReplacesEveryField) {
  CallerRecord record;
  record.UserName = std::string(40, 'q');  // longer than the field: cut to its width
  record.From = "x";
  record.Node = 99;
  const RecordBytes bytes = SampleBytes();
  DecodeCallerRecordInto(bytes.data(), &record);
  EXPECT_EQ(EncodeCallerRecord(record), bytes);
  EXPECT_EQ(record.UserName.size(), 25u);
  EXPECT_EQ(record.From.size(), 30u);
}

}  // namespace
}  // namespace visitlog
