/*
 * Checks how the bytes of a caller store are read into a listing and how that listing is written
 * as CSV, JSON and a text table. Three sample calls are packed into store bytes, read back by
 * ReadStoreListing and handed to the exporters, whose output is compared with literal text.
 * Further tests alter or shorten those bytes to pin down which records are still listed and which
 * notes come with them. The field escaping of CSV and JSON is then tested on its own.
 */
#include "viewer/store_export.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sample_board.h"

namespace visitlog::viewer {
namespace {

using tools::DayKeyOf;
using tools::SampleRecord;
using tools::StoreBytes;

// Three calls: a plain one, one with code page 437 letters, a comma and a
// quote, and a local log-on that dropped carrier.
std::vector<SampleRecord> SampleRecords() {
  SampleRecord plain;  // John Doe, node 1, 14:02 to 14:31
  SampleRecord odd;
  odd.Node = 2;
  // Times are hours times 100 plus minutes, so 905 is 09:05 and the local call's 0 is midnight.
  odd.LogonTime = 905;
  odd.LogoffTime = 1010;
  // In code page 437, \x94 is ö and \x81 is ü; the exports must give both as UTF-8.
  odd.UserName = "J\x94rg M\x81ller";
  odd.From = "Ulm, \"Donau\"";
  odd.UserTag = "";
  odd.Speed = 2400;
  // A blank flag is a value of its own: CSV must quote it as " ", while the empty tag above stays
  // an empty field.
  odd.EcFlag = ' ';
  odd.CallCount = 1;
  SampleRecord local;
  local.Node = 3;
  local.LogonTime = 0;
  local.LogoffTime = 2359;
  local.UserName = "Sam Sysop";
  local.From = "Local";
  local.UserTag = "SYSOP";
  local.Speed = 0;
  local.EcFlag = 'N';
  local.Dropped = true;
  // The largest signed 16-bit value, so the exports must show it whole and positive.
  local.CallCount = 32767;
  return {plain, odd, local};
}

std::string SampleStore() {
  return StoreBytes(DayKeyOf(2026, 12, 22), SampleRecords());
}

TEST(StoreExport, Csv) {
  EXPECT_EQ(
      StoreCsv(ReadStoreListing(SampleStore())),
      "Node,LogonTime,LogoffTime,UserName,From,UserTag,Speed,EcFlag,CarrierDropped,CallCount\n"
      "1,1402,1431,John Doe,\"Springfield, IL\",REGULAR,14400,Y,false,12\n"
      "2,905,1010,J\u00F6rg M\u00FCller,\"Ulm, \"\"Donau\"\"\",,2400,\" \",false,1\n"
      "3,0,2359,Sam Sysop,Local,SYSOP,0,N,true,32767\n");
}

TEST(StoreExport, Json) {
  EXPECT_EQ(StoreJson(ReadStoreListing(SampleStore())),
            "[\n"
            "  {\"Node\": 1, \"LogonTime\": 1402, \"LogoffTime\": 1431, \"UserName\": \"John "
            "Doe\", \"From\": \"Springfield, IL\", \"UserTag\": \"REGULAR\", \"Speed\": 14400, "
            "\"EcFlag\": \"Y\", \"CarrierDropped\": false, \"CallCount\": 12},\n"
            "  {\"Node\": 2, \"LogonTime\": 905, \"LogoffTime\": 1010, \"UserName\": "
            "\"J\u00F6rg M\u00FCller\", \"From\": \"Ulm, \\\"Donau\\\"\", \"UserTag\": \"\", "
            "\"Speed\": 2400, \"EcFlag\": \" \", \"CarrierDropped\": false, \"CallCount\": 1},\n"
            "  {\"Node\": 3, \"LogonTime\": 0, \"LogoffTime\": 2359, \"UserName\": \"Sam "
            "Sysop\", \"From\": \"Local\", \"UserTag\": \"SYSOP\", \"Speed\": 0, \"EcFlag\": "
            "\"N\", \"CarrierDropped\": true, \"CallCount\": 32767}\n"
            "]\n");
}

TEST(StoreExport, Table) {
  std::string table = StoreTable(ReadStoreListing(SampleStore()));
  // The slice runs through the first newline, so the heading is compared whole, with nothing
  // allowed after "3 calls".
  EXPECT_EQ(table.substr(0, table.find('\n') + 1),
            "VISITLOG.DAT, version 3.30, day 261222, 3 calls\n");
  EXPECT_NE(table.find("   1 14:02  14:31 John Doe                  Springfield, IL"),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("   2 09:05  10:10 J\u00F6rg M\u00FCller               Ulm, \"Donau\""),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("SYSOP           0 N  yes      32767\n"), std::string::npos) << table;
}

TEST(StoreExport, OnlyTheCountedRecordsOfTheDay) {
  // A fresh start leaves yesterday's records behind a count of 1.
  std::string bytes = SampleStore();
  // Byte 8 is the low byte of the four-byte record count. The count was 3, so the upper bytes are
  // already zero and this alone makes it 1.
  bytes[8] = 1;
  StoreListing listing = ReadStoreListing(bytes);
  ASSERT_EQ(listing.Records.size(), 1u);
  EXPECT_EQ(listing.Records[0].Node, 1);
  // Bytes beyond the counted records are normal and earn no note, unlike a file that is too short
  // for its count.
  EXPECT_TRUE(listing.Notes.empty());
}

TEST(StoreExport, TruncatedStoreListsWhatIsThereAndSaysSo) {
  std::string whole = SampleStore();
  for (size_t length = 0; length <= whole.size(); ++length) {
    StoreListing listing = ReadStoreListing(whole.substr(0, length));
    // The header takes 12 bytes and each record 77, and only whole records count: at 129 bytes,
    // (129 - 12) / 77 = 1. Below 12 the unsigned subtraction would wrap, hence the separate case.
    size_t expected = length < 12 ? 0 : (length - 12) / 77;
    EXPECT_EQ(listing.Records.size(), expected) << length;
    // A cut exactly between records, such as at 89 bytes, still needs a note because the header
    // counts 3.
    EXPECT_EQ(listing.Notes.empty(), length == whole.size()) << length;
    // The results are ignored; the exporters only have to get through every partial listing, the
    // empty one included.
    StoreCsv(listing);
    StoreJson(listing);
    StoreTable(listing);
  }
  StoreListing cut = ReadStoreListing(whole.substr(0, 12 + 77 + 40));
  ASSERT_EQ(cut.Notes.size(), 1u);
  EXPECT_EQ(cut.Notes[0],
            "truncated: the header counts 3 records but the file holds only 1 whole records; "
            "listing those");
}

TEST(StoreExport, OddHeaders) {
  std::string bytes = SampleStore();
  bytes[8] = '\xFF';
  bytes[9] = '\xFF';
  bytes[10] = '\xFF';
  bytes[11] = '\xFF';  // -1
  // A negative count must give no records and a note, not be taken as a huge unsigned number.
  StoreListing negative = ReadStoreListing(bytes);
  EXPECT_TRUE(negative.Records.empty());
  EXPECT_EQ(negative.Notes.size(), 1u);

  // A wrong version text, even one holding a control character, adds a note but does not stop the
  // records from being listed.
  StoreListing other = ReadStoreListing(StoreBytes(261222, SampleRecords(), "3.2\x01"));
  EXPECT_EQ(other.Records.size(), 3u);
  ASSERT_EQ(other.Notes.size(), 1u);
  EXPECT_NE(other.Notes[0].find("not \"3.30\""), std::string::npos);
}

TEST(StoreExport, Escaping) {
  EXPECT_EQ(CsvField("plain"), "plain");
  EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
  EXPECT_EQ(CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(CsvField(" lead"), "\" lead\"");
  EXPECT_EQ(CsvField("two\nlines"), "\"two\nlines\"");
  EXPECT_EQ(CsvField(""), "");
  EXPECT_EQ(JsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
  // DEL is escaped like the control characters below 32, although JSON would allow it raw; the ö
  // in the next check passes through as UTF-8.
  EXPECT_EQ(JsonString(std::string("\x01\t\n\x7f", 4)), "\"\\u0001\\t\\n\\u007f\"");
  EXPECT_EQ(JsonString("\u00F6"), "\"\u00F6\"");
}

}  // namespace
}  // namespace visitlog::viewer
