/*
 * Checks how one day's store is listed as CSV, JSON and a table, and what is noted about a damaged
 * one. StoreBytes builds a store in memory from a day key and SampleRecord values,
 * ReadStoreListing turns the bytes into records and notes, and StoreCsv, StoreJson and StoreTable
 * write the listing out. Some tests change or cut the bytes before they are read, so they depend
 * on the layout: a 12-byte header with the record count at byte 8, then 77 bytes a record.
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
  // Left at SampleRecord's defaults; the expected texts below rely on them, down to the town,
  // speed and call count.
  SampleRecord plain;  // John Doe, node 1, 14:02 to 14:31
  SampleRecord odd;
  odd.Node = 2;
  // Times are numbers in hhmm form, so 905 is 09:05 and the local call's 0 is 00:00.
  odd.LogonTime = 905;
  odd.LogoffTime = 1010;
  odd.UserName = "J\x94rg M\x81ller";
  odd.From = "Ulm, \"Donau\"";
  odd.UserTag = "";
  odd.Speed = 2400;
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
  // The largest signed 16-bit value, which also tests the width of the last column.
  local.CallCount = 32767;
  return {plain, odd, local};
}

std::string SampleStore() {
  return StoreBytes(DayKeyOf(2026, 12, 22), SampleRecords());
}

// The flag that is a single space is quoted, and so is a town with a comma; quotes inside the town
// are doubled.
TEST(StoreExport, Csv) {
  EXPECT_EQ(
      StoreCsv(ReadStoreListing(SampleStore(), 2026)),
      "Date,Node,LogonTime,LogoffTime,UserName,From,UserTag,Speed,EcFlag,CarrierDropped,"
      "CallCount\n"
      "2026-12-22,1,14:02,14:31,John Doe,\"Springfield, IL\",REGULAR,14400,Y,false,12\n"
      "2026-12-22,2,09:05,10:10,J\u00F6rg M\u00FCller,\"Ulm, \"\"Donau\"\"\",,2400,\" \",false,1\n"
      "2026-12-22,3,00:00,23:59,Sam Sysop,Local,SYSOP,0,N,true,32767\n");
}

TEST(StoreExport, Json) {
  EXPECT_EQ(StoreJson(ReadStoreListing(SampleStore(), 2026)),
            "[\n"
            "  {\"Date\": \"2026-12-22\", \"Node\": 1, \"LogonTime\": \"14:02\", "
            "\"LogoffTime\": \"14:31\", \"UserName\": \"John "
            "Doe\", \"From\": \"Springfield, IL\", \"UserTag\": \"REGULAR\", \"Speed\": 14400, "
            "\"EcFlag\": \"Y\", \"CarrierDropped\": false, \"CallCount\": 12},\n"
            "  {\"Date\": \"2026-12-22\", \"Node\": 2, \"LogonTime\": \"09:05\", "
            "\"LogoffTime\": \"10:10\", \"UserName\": "
            "\"J\u00F6rg M\u00FCller\", \"From\": \"Ulm, \\\"Donau\\\"\", \"UserTag\": \"\", "
            "\"Speed\": 2400, \"EcFlag\": \" \", \"CarrierDropped\": false, \"CallCount\": 1},\n"
            "  {\"Date\": \"2026-12-22\", \"Node\": 3, \"LogonTime\": \"00:00\", "
            "\"LogoffTime\": \"23:59\", \"UserName\": \"Sam "
            "Sysop\", \"From\": \"Local\", \"UserTag\": \"SYSOP\", \"Speed\": 0, \"EcFlag\": "
            "\"N\", \"CarrierDropped\": true, \"CallCount\": 32767}\n"
            "]\n");
}

TEST(StoreExport, WideTable) {
  std::string table = StoreTable(ReadStoreListing(SampleStore(), 2026), true);
  // Compares the first line with its line break. The day in it is the header's key as a number,
  // not a written date.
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

// Code points on a line of UTF-8: the columns it takes.
size_t Columns(const std::string& line) {
  size_t columns = 0;
  for (char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return columns;
}

// The table people read fits an 80-column screen whatever the fields hold:
// the longest name, town and tag a record keeps are cut and marked.
TEST(StoreExport, TableFitsEightyColumns) {
  std::vector<SampleRecord> records = SampleRecords();
  SampleRecord longest;
  longest.Node = 255;
  // One byte a letter in the store but two in UTF-8, so a cut that counted bytes would give the
  // wrong width.
  longest.UserName = std::string(25, '\x8E');  // CP437 A-umlaut
  longest.From = std::string(30, 'W');
  longest.UserTag = "SUPPORTERS";
  longest.Speed = 28800;
  longest.CallCount = 32767;
  records.push_back(longest);
  const std::string table = StoreTable(ReadStoreListing(StoreBytes(261222, records), 2026));
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = table.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(table.substr(at, end - at));
  }
  // A summary, a heading and four records. The check ends the test on a mismatch because the lines
  // are indexed up to 5 below.
  ASSERT_EQ(lines.size(), 6u) << table;
  for (const std::string& line : lines) EXPECT_LE(Columns(line), 79u) << line;
  struct Row {
    size_t Line;
    std::string Text;
  };
  const Row rows[] = {
      {1, "Node    On   Off Name              From            Tag      Speed EC Drop Calls"},
      {2, "   1 14:02 14:31 John Doe          Springfield, IL REGULAR  14400 Y  no      12"},
      {3, "   2 09:05 10:10 J\u00F6rg M\u00FCller       Ulm, \"Donau\""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(lines[row.Line].substr(0, row.Text.size()), row.Text) << lines[row.Line];
  }
  std::string umlauts;
  for (int i = 0; i < 16; ++i) umlauts += "\u00C4";
  // A cut field gives its last column to the mark: 16 letters of a 17-column name, 14 of a
  // 15-column town, 6 of a 7-column tag. "Springfield, IL" is exactly 15 and stays whole. This row
  // comes to 79 columns, so widening one column means narrowing another.
  EXPECT_EQ(lines[5], " 255 14:02 14:31 " + umlauts + "~ " + std::string(14, 'W') +
                          "~ SUPPOR~  28800 Y  no   32767");
  // Each column starts under its name.
  const std::string& head = lines[1];
  // Speed and Calls are left out because numbers are set to the right. The John Doe row is plain
  // ASCII, so byte offsets equal columns, which the umlaut row would not give. Going through
  // std::string compares the text, not the pointers.
  for (const char* name : {"Name", "From", "Tag", "EC", "Drop"}) {
    EXPECT_EQ(head.find(name), lines[2].find(name == std::string("Name")   ? "John"
                                             : name == std::string("From") ? "Springfield"
                                             : name == std::string("Tag")  ? "REGULAR"
                                             : name == std::string("EC")   ? "Y  no"
                                                                           : "no "))
        << name;
  }
}

TEST(StoreExport, OnlyTheCountedRecordsOfTheDay) {
  // A fresh start leaves yesterday's records behind a count of 1.
  std::string bytes = SampleStore();
  // The count is stored low byte first, so changing one byte turns 3 into 1. The two records after
  // it stay in the bytes and cause no note.
  bytes[8] = 1;
  StoreListing listing = ReadStoreListing(bytes, 2026);
  ASSERT_EQ(listing.Records.size(), 1u);
  EXPECT_EQ(listing.Records[0].Node, 1);
  EXPECT_TRUE(listing.Notes.empty());
}

TEST(StoreExport, TruncatedStoreListsWhatIsThereAndSaysSo) {
  std::string whole = SampleStore();
  for (size_t length = 0; length <= whole.size(); ++length) {
    StoreListing listing = ReadStoreListing(whole.substr(0, length), 2026);
    // A cut at 129 bytes leaves 117 / 77 = 1 whole record. Lengths below 12 are handled first
    // because the unsigned subtraction would wrap to a huge number.
    size_t expected = length < 12 ? 0 : (length - 12) / 77;
    EXPECT_EQ(listing.Records.size(), expected) << length;
    EXPECT_EQ(listing.Notes.empty(), length == whole.size()) << length;
    // The results are not compared; the calls run each form over listings cut at every length,
    // with no records among them.
    StoreCsv(listing);
    StoreJson(listing);
    StoreTable(listing);
  }
  StoreListing cut = ReadStoreListing(whole.substr(0, 12 + 77 + 40), 2026);
  ASSERT_EQ(cut.Notes.size(), 1u);
  EXPECT_EQ(cut.Notes[0],
            "truncated: the header counts 3 records but the file holds only 1 whole records; "
            "listing those");
}

TEST(StoreExport, OddHeaders) {
  std::string bytes = SampleStore();
  // The count is signed: four FF bytes read as -1, which lists nothing and leaves one note, not a
  // huge number of records.
  bytes[8] = '\xFF';
  bytes[9] = '\xFF';
  bytes[10] = '\xFF';
  bytes[11] = '\xFF';  // -1
  StoreListing negative = ReadStoreListing(bytes, 2026);
  EXPECT_TRUE(negative.Records.empty());
  EXPECT_EQ(negative.Notes.size(), 1u);

  // Another version text does not stop the listing: the three records are still read and a note
  // names the version expected.
  StoreListing other = ReadStoreListing(StoreBytes(261222, SampleRecords(), "3.2\x01"), 2026);
  EXPECT_EQ(other.Records.size(), 3u);
  ASSERT_EQ(other.Notes.size(), 1u);
  EXPECT_NE(other.Notes[0].find("not \"3.30\""), std::string::npos);
}

// The day comes from the header's key, its century from the year given; a
// key that names no date leaves the date out and says so, and a stored time
// that is no time of day stays the number it is.
TEST(StoreExport, DateAndTimesOfTheDay) {
  // The year given settles the century: 99 seen from 2000 is 1999, and 27 seen from 2026 is 2027,
  // so a key may lie ahead. 101 stands for 000101, without its leading zeros. 261301 fails on
  // month 13 and 0 on month 0.
  const struct {
    int32_t Key;
    int ThisYear;
    const char* CsvDate;
    const char* JsonDate;
  } cases[] = {
      {261222, 2026, "2026-12-22", "\"2026-12-22\""},
      {991231, 2000, "1999-12-31", "\"1999-12-31\""},
      {101, 2000, "2000-01-01", "\"2000-01-01\""},
      {270101, 2026, "2027-01-01", "\"2027-01-01\""},
      {261301, 2026, "", "null"},
      {0, 2026, "", "null"},
  };
  for (const auto& c : cases) {
    SampleRecord odd;
    // Hour 24 and minute 61 are both out of range, so the two fields are written as bare digits
    // without a colon.
    odd.LogonTime = 2400;
    odd.LogoffTime = 1261;
    StoreListing listing = ReadStoreListing(StoreBytes(c.Key, {SampleRecord{}, odd}), c.ThisYear);
    const std::string csv = StoreCsv(listing);
    const std::string date = c.CsvDate;
    EXPECT_NE(csv.find("\n" + date + ",1,14:02,14:31,John Doe,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("\n" + date + ",1,2400,1261,John Doe,"), std::string::npos) << csv;
    const std::string json = StoreJson(listing);
    EXPECT_NE(json.find(std::string("{\"Date\": ") + c.JsonDate +
                        ", \"Node\": 1, \"LogonTime\": \"14:02\", \"LogoffTime\": \"14:31\""),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"LogonTime\": \"2400\", \"LogoffTime\": \"1261\""), std::string::npos)
        << json;
    // One note for the key, although two records go without a date.
    EXPECT_EQ(listing.Notes.size(), date.empty() ? 1u : 0u) << c.Key;
    // The size check above lets the test go on when it fails, so the list is tested again before
    // its first note is read.
    if (date.empty() && !listing.Notes.empty()) {
      EXPECT_NE(listing.Notes[0].find(" is no date (yymmdd)"), std::string::npos);
    }
  }
  EXPECT_EQ(TimeText(0), "00:00");
  EXPECT_EQ(TimeText(905), "09:05");
  EXPECT_EQ(TimeText(2359), "23:59");
  // A negative number, or a minute of 60 as in 1260, is written as it stands.
  EXPECT_EQ(TimeText(-5), "-5");
  EXPECT_EQ(TimeText(1260), "1260");
}

TEST(StoreExport, Escaping) {
  EXPECT_EQ(CsvField("plain"), "plain");
  EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
  EXPECT_EQ(CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
  // A leading space is enough to need quotes, and a line break stays as it is inside them.
  EXPECT_EQ(CsvField(" lead"), "\" lead\"");
  EXPECT_EQ(CsvField("two\nlines"), "\"two\nlines\"");
  EXPECT_EQ(CsvField(""), "");
  EXPECT_EQ(JsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
  // Tab and line feed have short escapes; other control bytes, 7F among them, take the four-digit
  // form. Letters beyond ASCII pass through as UTF-8.
  EXPECT_EQ(JsonString(std::string("\x01\t\n\x7f", 4)), "\"\\u0001\\t\\n\\u007f\"");
  EXPECT_EQ(JsonString("\u00F6"), "\"\u00F6\"");
}

}  // namespace
}  // namespace visitlog::viewer
