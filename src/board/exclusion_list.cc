#include "board/exclusion_list.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "base/guarded_file.h"
#include "base/text_rules.h"
#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "platform/failure.h"

namespace visitlog {

namespace {

// A line whose very first character is one of these is a comment; a line
// that starts with blanks never is.
constexpr std::string_view kCommentMarks = ";'#*:";

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";
constexpr char32_t kReplacement = 0xFFFD;  // a byte that is no character
constexpr size_t kUtf16Block = 4096;       // bytes read at a time

bool IsComment(std::string_view line) {
  return !line.empty() && kCommentMarks.find(line.front()) != std::string_view::npos;
}

// "<host path>: <reason>" of a failure of the list.
std::string NotReadText(const FileFailure& failure) {
  return failure.HostPath + ": " + failure.Reason;
}

// The characters of a UTF-8 line; false when it is not UTF-8 (each byte
// that is no part of a character is then U+FFFD). A line cut at the text
// line limit may end inside a character: that end is left out.
bool DecodeUtf8(std::string_view bytes, std::u32string* out) {
  out->clear();
  bool valid = true;
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const size_t length = lead < 0x80                   ? 1
                          : lead >= 0xC2 && lead < 0xE0 ? 2
                          : lead >= 0xE0 && lead < 0xF0 ? 3
                          : lead >= 0xF0 && lead < 0xF5 ? 4
                                                        : 0;
    bool whole = length != 0 && i + length <= bytes.size();
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; whole && k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      whole = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are no characters.
    if (whole && ((length == 3 && (c < 0x800 || (c >= 0xD800 && c < 0xE000))) ||
                  (length == 4 && (c < 0x10000 || c > 0x10FFFF)))) {
      whole = false;
    }
    if (!whole) {
      if (length != 0 && i + length > bytes.size() && bytes.size() >= kTextLineLimit) break;
      out->push_back(kReplacement);
      valid = false;
      ++i;
      continue;
    }
    out->push_back(c);
    i += length;
  }
  return valid;
}

bool HasEightBitBytes(std::string_view line) {
  for (char c : line) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

std::string Utf8Of(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Takes lines into the list by the file's rules. Returns false once the
// list is full.
class ListFiller {
 public:
  explicit ListFiller(ExclusionList* list) : list_(list) {}

  bool Full() const { return list_->Count == kMaxExclusionEntries; }

  // A code page 437 line, as the board's own files are.
  void AddCp437(std::string_view line) {
    if (IsComment(line)) return;
    list_->Entries[Next()] = PadOrCut(UpperCase(LeftTrimBlanks(line)), kExclusionEntryWidth);
    ++list_->Count;
  }

  // A line of a Unicode file, as its characters: stored in code page 437.
  void AddCharacters(std::u32string_view line) {
    if (!line.empty() && line.front() < 0x80 &&
        kCommentMarks.find(static_cast<char>(line.front())) != std::string_view::npos) {
      return;
    }
    const size_t first = line.find_first_not_of(U' ');
    line = first == std::u32string_view::npos ? std::u32string_view() : line.substr(first);
    line = line.substr(0, std::min(line.size(), kExclusionEntryWidth));
    std::string bytes;
    bool lacking = false;
    for (char32_t c : line) {
      uint8_t code = '?';
      if (!Cp437FromUnicode(c, &code)) {
        code = '?';
        lacking = true;
      }
      bytes += static_cast<char>(code);
    }
    const size_t at = Next();
    list_->Entries[at] = PadOrCut(UpperCase(bytes), kExclusionEntryWidth);
    list_->Unmatchable[at] = lacking;
    if (lacking) list_->AsWritten[at] = Utf8Of(line);
    ++list_->Count;
  }

 private:
  size_t Next() const { return static_cast<size_t>(list_->Count); }
  ExclusionList* list_;
};

// Reads a UTF-16 file (its mark at offset 0) by position from just behind
// the mark, a block at a time, and hands each line's characters to the
// filler until it is full. Lines end at CR LF, LF or CR; a line longer
// than the text line limit keeps its first characters. Returns the failed
// read's failure, or the empty one.
FileFailure ReadUtf16Lines(DosFile& file, bool bigEndian, const std::string& name,
                           ListFiller* filler) {
  std::vector<uint8_t> block(kUtf16Block);
  std::u32string line;
  bool lineStarted = false;  // a line holds characters or was begun
  bool afterCr = false;
  char32_t high = 0;  // a high surrogate waiting for its low half
  int64_t offset = static_cast<int64_t>(kUtf16LeMark.size());
  int pending = -1;  // an odd byte left from the block before
  auto endLine = [&] {
    filler->AddCharacters(line);
    line.clear();
    lineStarted = false;
  };
  auto take = [&](char32_t unit) {
    char32_t c = unit;
    if (high != 0) {
      if (unit >= 0xDC00 && unit < 0xE000) {
        c = 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00);
        high = 0;
      } else {
        high = 0;
        if (line.size() < kTextLineLimit) line.push_back(kReplacement);
      }
    }
    if (c >= 0xD800 && c < 0xDC00) {
      high = c;
      lineStarted = true;
      return;
    }
    if (c >= 0xDC00 && c < 0xE000) c = kReplacement;
    if (c == U'\n' && afterCr) {
      afterCr = false;
      return;
    }
    afterCr = false;
    if (c == U'\r' || c == U'\n') {
      afterCr = c == U'\r';
      endLine();
      return;
    }
    lineStarted = true;
    if (line.size() < kTextLineLimit) line.push_back(c);
  };
  while (!filler->Full()) {
    size_t got = 0;
    if (FileFailure failure = GuardedOrPathChange<Handler::ExclusionListRead>(
            location::kExclusionListRead, name,
            [&] { return ReadAt(file, offset, block, &got); })) {
      return failure;
    }
    if (got == 0) break;
    offset += static_cast<int64_t>(got);
    for (size_t i = 0; i < got && !filler->Full(); ++i) {
      if (pending < 0) {
        pending = block[i];
        continue;
      }
      const auto a = static_cast<char32_t>(pending);
      const auto b = static_cast<char32_t>(block[i]);
      pending = -1;
      take(bigEndian ? (a << 8) | b : (b << 8) | a);
    }
  }
  if (!filler->Full() && (lineStarted || high != 0)) endLine();
  return {};
}

}  // namespace

const char* ExclusionEncodingName(ExclusionEncoding encoding) {
  switch (encoding) {
    case ExclusionEncoding::Cp437:
      return "code page 437";
    case ExclusionEncoding::Utf8:
      return "UTF-8";
    case ExclusionEncoding::Utf8WithMark:
      return "UTF-8 with a byte-order mark";
    case ExclusionEncoding::Utf16Le:
      return "UTF-16LE with a byte-order mark";
    case ExclusionEncoding::Utf16Be:
      return "UTF-16BE with a byte-order mark";
  }
  return "code page 437";
}

ExclusionList LoadExclusionList(const FileNames& names, std::string* notRead) {
  const std::string path = std::string(kHomePrefix) + names.ExclusionFile;
  const std::string& name = names.ExclusionFile;
  ExclusionList list;
  ListFiller filler(&list);
  if (notRead != nullptr) notRead->clear();
  auto stopped = [&](const FileFailure& failure) {
    if (notRead != nullptr) {
      *notRead =
          NotReadText(failure) + " (the first " + std::to_string(list.Count) + " entries used)";
    }
  };

  // Both handlers only change the path (after repeating a refusal by
  // another process): the list is optional, and every failure leaves it as
  // far as it was read. Only a missing file goes untold.
  DosFile file;
  auto open = [&]() -> bool {
    if (FileFailure failure = GuardedOrPathChange<Handler::ExclusionListOpen>(
            location::kExclusionListOpen, name,
            [&] { return OpenDosFile(path, ShareMode::ReadDenyNone, &file); })) {
      CloseDosFile(&file);
      if (notRead != nullptr && failure.Number != kFileNotFound &&
          failure.Number != kPathNotFound) {
        *notRead = NotReadText(failure);
      }
      return false;
    }
    return true;
  };
  // A close that fails after every line was read leaves the list as read:
  // the entries are kept and the run goes on, as after a failed read.
  auto close = [&] {
    const FileFailure closed = GuardedOrPathChange<Handler::ExclusionListRead>(
        location::kExclusionListRead, name, [&] { return CloseDosFile(&file); });
    static_cast<void>(closed);
  };
  if (!open()) return list;

  // Lines of a file without a mark wait until the file's encoding is known:
  // the entries' lines as read, and whether every line read is UTF-8.
  std::vector<std::string> unmarked;
  bool allUtf8 = true;
  bool beyondAscii = false;
  bool first = true;
  std::u32string characters;
  while (!AtTextEnd(file) && !filler.Full()) {
    std::string line;
    if (FileFailure failure = GuardedOrPathChange<Handler::ExclusionListRead>(
            location::kExclusionListRead, name, [&] { return ReadTextLine(file, &line); })) {
      stopped(failure);
      break;
    }
    if (first) {
      first = false;
      if (line.starts_with(kUtf16LeMark) || line.starts_with(kUtf16BeMark)) {
        // Read again by position: its line ends are two bytes each.
        list.Encoding = line.starts_with(kUtf16LeMark) ? ExclusionEncoding::Utf16Le
                                                       : ExclusionEncoding::Utf16Be;
        close();
        if (!open()) return list;
        if (FileFailure failure =
                ReadUtf16Lines(file, list.Encoding == ExclusionEncoding::Utf16Be, name, &filler)) {
          stopped(failure);
        }
        close();
        return list;
      }
      if (line.starts_with(kUtf8Mark)) {
        list.Encoding = ExclusionEncoding::Utf8WithMark;
        line.erase(0, kUtf8Mark.size());
      }
    }
    if (list.Encoding == ExclusionEncoding::Utf8WithMark) {
      DecodeUtf8(line, &characters);
      filler.AddCharacters(characters);
      continue;
    }
    if (HasEightBitBytes(line)) {
      beyondAscii = true;
      if (allUtf8 && !DecodeUtf8(line, &characters)) allUtf8 = false;
    }
    if (IsComment(line)) continue;
    unmarked.push_back(std::move(line));
    // Counted as an entry now, stored once the encoding is known.
    ++list.Count;
  }
  close();
  if (list.Encoding == ExclusionEncoding::Utf8WithMark) return list;

  const int16_t count = list.Count;
  list.Count = 0;
  list.Encoding = allUtf8 && beyondAscii ? ExclusionEncoding::Utf8 : ExclusionEncoding::Cp437;
  for (int16_t i = 0; i < count; ++i) {
    const std::string& line = unmarked[static_cast<size_t>(i)];
    if (list.Encoding == ExclusionEncoding::Utf8) {
      DecodeUtf8(line, &characters);
      filler.AddCharacters(characters);
    } else {
      filler.AddCp437(line);
    }
  }
  return list;
}

}  // namespace visitlog
