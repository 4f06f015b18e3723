/*
 * Turns the raw bytes of a caller store into a StoreListing and prints that listing as an aligned
 * table, CSV or JSON. ReadStoreListing settles how many records can be listed and puts every
 * oddity it meets into Notes, so the three writers simply walk Records and report no problems
 * themselves. Texts stay in code page 437 inside the listing and become UTF-8 only as they are
 * written, after trimming, cutting and padding. The functions share no state; each result depends
 * on its arguments alone.
 */
#include "viewer/store_export.h"

#include <algorithm>
#include <cstdio>

#include "platform/cp437.h"

namespace visitlog::viewer {

namespace {

// Removes blanks only; other trailing bytes stay.
std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Left-aligned to `width` columns; each code page 437 byte is one column.
std::string Left(const std::string& cp437, size_t width) {
  std::string padded = cp437;
  // Padding comes before the conversion because one character can take several bytes in UTF-8,
  // after which size() no longer counts columns. A text longer than `width` comes back whole;
  // shortening is left to Cut.
  if (padded.size() < width) padded.append(width - padded.size(), ' ');
  return Cp437ToUtf8(padded);
}

std::string Right(const std::string& text, size_t width) {
  // A number too wide for its column is kept whole, so the row shifts to the right rather than
  // losing digits.
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

const char* Bool(bool value) {
  return value ? "true" : "false";
}

bool Dropped(const CallerRecord& record) {
  // Any carrier byte other than kCarrierDropped counts as not dropped.
  return record.CarrierFlag == kCarrierDropped;
}

}  // namespace

std::string TimeText(int hhmm) {
  // The hour is the hundreds and the minute the last two digits: 5 gives "00:05", while 1475
  // (minute 75), 2400 and -1 come back as plain numbers.
  if (hhmm < 0 || hhmm > 2359 || hhmm % 100 > 59) return std::to_string(hhmm);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d", hhmm / 100, hhmm % 100);
  return buffer;
}

StoreListing ReadStoreListing(std::string_view bytes, int thisYear) {
  StoreListing listing;
  // This check must come first: the header copy and the size subtraction further down both rely on
  // at least kStoreHeaderSize bytes being there.
  if (bytes.size() < kStoreHeaderSize) {
    listing.Notes.push_back("the file holds " + std::to_string(bytes.size()) +
                            " bytes, less than the 12-byte header: no calls to list");
    return listing;
  }
  HeaderBytes header{};
  std::copy_n(bytes.begin(), kStoreHeaderSize, header.begin());
  listing.HasHeader = true;
  listing.Header = DecodeStoreHeader(header);
  // Another version is only noted. Decoding goes on with the same layout, so a caller that wants
  // to refuse such a file has to ask IsCallerStore.
  if (listing.Header.Version != kStoreVersion) {
    listing.Notes.push_back("the header's version is \"" + Cp437ToUtf8(listing.Header.Version) +
                            "\", not \"" + kStoreVersion +
                            "\": the program would start this store afresh");
  }
  listing.Date = DateOfDayKey(listing.Header.DayKey, thisYear);
  if (!listing.Date) {
    listing.Notes.push_back("the header's day " + std::to_string(listing.Header.DayKey) +
                            " is no date (yymmdd): the calls are listed without one");
  }
  // The count is held in 64 bits to compare with the file's size, and a negative one becomes 0 so
  // that the loop below does not run.
  int64_t counted = listing.Header.RecordCount;
  if (counted < 0) {
    listing.Notes.push_back("the header counts " + std::to_string(counted) +
                            " records: no calls to list");
    counted = 0;
  }
  // Integer division drops an incomplete record at the end: bytes for two and a half records give
  // 2. Bytes beyond the counted records are ignored without a note.
  int64_t whole = static_cast<int64_t>((bytes.size() - kStoreHeaderSize) / kCallerRecordSize);
  if (counted > whole) {
    listing.Notes.push_back("truncated: the header counts " + std::to_string(counted) +
                            " records but the file holds only " + std::to_string(whole) +
                            " whole records; listing those");
    counted = whole;
  }
  for (int64_t k = 0; k < counted; ++k) {
    RecordBytes record{};
    // Because `counted` was lowered to the whole records present, a full record can be copied for
    // each k.
    std::copy_n(bytes.begin() + CallerRecordOffset(k), kCallerRecordSize, record.begin());
    listing.Records.push_back(DecodeCallerRecord(record));
  }
  return listing;
}

bool IsCallerStore(const StoreListing& listing) {
  // A truncated file, a negative count or a day that is no date still passes; only the header's
  // presence and version matter.
  return listing.HasHeader && listing.Header.Version == kStoreVersion;
}

namespace {

// A text cut to `width` code page 437 characters, its last one "~" when
// it was cut, left-aligned.
std::string Cut(const std::string& cp437, size_t width) {
  if (cp437.size() <= width) return Left(cp437, width);
  // The "~" takes the last column, so "ABCDEFGHI" cut to 7 gives "ABCDEF~". `width` must be at
  // least 1, since width - 1 would wrap around at 0.
  return Left(cp437.substr(0, width - 1) + "~", width);
}

}  // namespace

std::string StoreTable(const StoreListing& listing, bool wide) {
  std::string out;
  if (listing.HasHeader) {
    // This counts the records listed, which for a truncated store is fewer than its header claims.
    out += "VISITLOG.DAT, version " + Cp437ToUtf8(listing.Header.Version) + ", day " +
           std::to_string(listing.Header.DayKey) + ", " + std::to_string(listing.Records.size()) +
           (listing.Records.size() == 1 ? " call\n" : " calls\n");
  }
  if (wide) {
    out +=
        "Node Logon Logoff Name                      From                           UserTag     "
        "Speed EC Dropped  Calls\n";
  } else {
    // The headings use the same width constants as the rows below, so changing a constant moves
    // both together. The fixed widths written as numbers must be changed in both places.
    out += "Node    On   Off " + Left("Name", kTableNameWidth) + " " +
           Left("From", kTableFromWidth) + " " + Left("Tag", kTableTagWidth) +
           "  Speed EC Drop Calls\n";
  }
  for (const CallerRecord& r : listing.Records) {
    if (wide) {
      out += Right(std::to_string(r.Node), 4) + " " + Right(TimeText(r.LogonTime), 5) + " " +
             Right(TimeText(r.LogoffTime), 6) + " " + Left(TrimRight(r.UserName), 25) + " " +
             Left(TrimRight(r.From), 30) + " " + Left(TrimRight(r.UserTag), 10) + " " +
             Right(std::to_string(r.Speed), 6) + " " + Left(std::string(1, r.EcFlag), 2) + " " +
             Left(Dropped(r) ? "yes" : "no", 7) + " " + Right(std::to_string(r.CallCount), 6);
    } else {
      out += Right(std::to_string(r.Node), 4) + " " + Right(TimeText(r.LogonTime), 5) + " " +
             Right(TimeText(r.LogoffTime), 5) + " " + Cut(TrimRight(r.UserName), kTableNameWidth) +
             " " + Cut(TrimRight(r.From), kTableFromWidth) + " " +
             Cut(TrimRight(r.UserTag), kTableTagWidth) + " " + Right(std::to_string(r.Speed), 6) +
             " " + Left(std::string(1, r.EcFlag), 2) + " " + Left(Dropped(r) ? "yes" : "no", 4) +
             " " + Right(std::to_string(r.CallCount), 5);
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    out += "\n";
  }
  return out;
}

std::string CsvField(std::string_view utf8) {
  // Searching byte by byte is sound in UTF-8, where no byte of a multi-byte character equals an
  // ASCII one. An empty field stays unquoted.
  bool quote = utf8.find_first_of(",\"\r\n") != std::string_view::npos ||
               (!utf8.empty() && (utf8.front() == ' ' || utf8.back() == ' '));
  if (!quote) return std::string(utf8);
  std::string out = "\"";
  for (char c : utf8) {
    // A quote inside the field is doubled: say "hi" becomes "say ""hi""".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters
    // below; the unsigned copy lets UTF-8 through unchanged.
    auto code = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (code < 0x20 || code == 0x7f) {
          char buffer[16];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", code);
          out += buffer;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

std::string StoreCsv(const StoreListing& listing) {
  std::string out =
      "Date,Node,LogonTime,LogoffTime,UserName,From,UserTag,Speed,EcFlag,CarrierDropped,"
      "CallCount\n";
  // The store holds one day, so the date is worked out once and repeated on each row; without one,
  // rows begin with a comma.
  const std::string date = listing.Date ? IsoDateText(*listing.Date) : "";
  for (const CallerRecord& r : listing.Records) {
    out += date + "," + std::to_string(r.Node) + "," + TimeText(r.LogonTime) + "," +
           TimeText(r.LogoffTime) + "," + CsvField(Cp437ToUtf8(TrimRight(r.UserName))) + "," +
           CsvField(Cp437ToUtf8(TrimRight(r.From))) + "," +
           CsvField(Cp437ToUtf8(TrimRight(r.UserTag))) + "," + std::to_string(r.Speed) + "," +
           CsvField(Cp437ToUtf8(std::string(1, r.EcFlag))) + "," + Bool(Dropped(r)) + "," +
           std::to_string(r.CallCount) + "\n";
  }
  return out;
}

std::string StoreJson(const StoreListing& listing) {
  if (listing.Records.empty()) return "[]\n";
  std::string out = "[\n";
  // The value already carries its quotes, or is a bare null, and is therefore inserted below
  // without JsonString.
  const std::string date = listing.Date ? JsonString(IsoDateText(*listing.Date)) : "null";
  for (size_t i = 0; i < listing.Records.size(); ++i) {
    const CallerRecord& r = listing.Records[i];
    out += "  {\"Date\": " + date + ", \"Node\": " + std::to_string(r.Node) +
           ", \"LogonTime\": " + JsonString(TimeText(r.LogonTime)) +
           ", \"LogoffTime\": " + JsonString(TimeText(r.LogoffTime)) +
           ", \"UserName\": " + JsonString(Cp437ToUtf8(TrimRight(r.UserName))) +
           ", \"From\": " + JsonString(Cp437ToUtf8(TrimRight(r.From))) +
           ", \"UserTag\": " + JsonString(Cp437ToUtf8(TrimRight(r.UserTag))) +
           ", \"Speed\": " + std::to_string(r.Speed) +
           ", \"EcFlag\": " + JsonString(Cp437ToUtf8(std::string(1, r.EcFlag))) +
           ", \"CarrierDropped\": " + Bool(Dropped(r)) +
           ", \"CallCount\": " + std::to_string(r.CallCount) + "}";
    // JSON allows no comma after the last element, so only the objects before it get one.
    out += i + 1 < listing.Records.size() ? ",\n" : "\n";
  }
  out += "]\n";
  return out;
}

}  // namespace visitlog::viewer
