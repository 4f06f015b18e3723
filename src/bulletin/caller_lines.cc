#include "bulletin/caller_lines.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/file_names.h"
#include "base/text_rules.h"
#include "console/progress.h"
#include "platform/cp437.h"

namespace visitlog {

namespace {

// The longest call that is listed, in minutes.
constexpr int kLongestCall = 240;
constexpr int kMinutesPerDay = 24 * 60;

constexpr size_t kNameColumnWidth = 20;
constexpr size_t kFromColumnWidth = 19;
constexpr size_t kTagCompareWidth = 10;

// The "from" column of a call that ended with a dropped carrier: the text
// between code page 437 guillemets 174 and 175, padded to the column's width.
std::string DroppedCarrierColumn() {
  return PadOrCut("\xae" + LoadFileNames().DroppedCarrierText + "\xaf", kFromColumnWidth);
}

// Every byte as ShownCallerByte shows it (base/text_rules.h), looked up in
// a table because the listing shows every text of every record.
struct ShownBytes {
  char Of[256];
  constexpr ShownBytes() : Of() {
    for (int b = 0; b < 256; ++b) Of[b] = ShownCallerByte(static_cast<char>(b));
  }
};
constexpr ShownBytes kShownBytes;

constexpr std::string_view kNoInformationNotice = "NO INFORMATION AVAILABLE";

// True when `value` and the upper-cased `field`, both cut or blank-padded to
// `width` characters, are equal (no text is built). Most names differ in
// their first characters, so the loop mostly ends there.
inline bool EqualsUpperPadded(std::string_view value, std::string_view field, size_t width) {
  for (size_t i = 0; i < width; ++i) {
    char a = i < value.size() ? value[i] : ' ';
    char b = i < field.size() ? UpperChar(field[i]) : ' ';
    if (a != b) return false;
  }
  return true;
}

// The exclusion list's entries as the listing applies them, parsed once
// instead of once for every record: the entry's type, its value (blanks
// before it left out) and, for "N:", the node number it names.
enum class RuleKind { Tag, Name, Node };
struct ExclusionRule {
  RuleKind Kind = RuleKind::Name;
  std::string_view Value;
  int16_t Node = 0;
};
struct ExclusionRules {
  std::array<ExclusionRule, kMaxExclusionEntries> Rules;
  int Count = 0;
};

// Entries of another type are no rule. The values are views of the list's
// texts, so the list must outlive the rules.
ExclusionRules ParseExclusions(const ExclusionList& list) {
  ExclusionRules rules;
  int count = list.Count < kMaxExclusionEntries ? list.Count : kMaxExclusionEntries;
  for (int i = 0; i < count; ++i) {
    std::string_view entry = list.Entries[static_cast<size_t>(i)];
    // A letter no board name can hold: the entry names nobody.
    if (list.Unmatchable[static_cast<size_t>(i)]) continue;
    if (entry.size() < 2) continue;
    std::string_view type = entry.substr(0, 2);
    std::string_view value = entry.substr(2);
    size_t first = value.find_first_not_of(' ');
    value = first == std::string_view::npos ? std::string_view() : value.substr(first);
    ExclusionRule rule;
    rule.Value = value;
    if (type == "P:") {
      rule.Kind = RuleKind::Tag;
    } else if (type == "U:") {
      rule.Kind = RuleKind::Name;
    } else if (type == "N:") {
      rule.Kind = RuleKind::Node;
      rule.Node = RoundToInt16(NumberFromText(value));
    } else {
      continue;
    }
    rules.Rules[static_cast<size_t>(rules.Count++)] = rule;
  }
  return rules;
}

inline bool IsExcludedBy(const CallerRecordView& record, const ExclusionRules& rules) {
  for (int i = 0; i < rules.Count; ++i) {
    const ExclusionRule& rule = rules.Rules[static_cast<size_t>(i)];
    switch (rule.Kind) {
      case RuleKind::Tag:
        if (EqualsUpperPadded(rule.Value, record.UserTag, kTagCompareWidth)) return true;
        break;
      case RuleKind::Name:
        if (EqualsUpperPadded(rule.Value, record.UserName, kUserNameWidth)) return true;
        break;
      case RuleKind::Node:
        if (rule.Node == record.Node) return true;
        break;
    }
  }
  return false;
}

// A caller line is built where the display file queues it, CR LF included,
// so its bytes are written once and never copied (a copy would cost a
// whole run 7% more): the room asked for is this bound, which every line
// keeps, as each of its pieces has a bounded width. The pieces are written
// through a char pointer that each returns.
constexpr size_t kLongestCallerLine = 192;

char* PutText(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The digits of `rest`, right-aligned in the `Room` bytes at `start`, two at
// a time from the right, blanks where no digit is left (all blanks for 0).
// The numbers are a line's largest cost after its texts: written a digit at
// a time they cost half as much again as the whole run. A template: the
// listing's widths are constants, so a number costs a few multiplications,
// with no loop.
template <int Room>
inline void WriteDigitsOrBlanks(char* start, unsigned rest) {
  if constexpr (Room == 1) {
    start[0] = rest != 0 ? static_cast<char>('0' + rest % 10) : ' ';
  } else if constexpr (Room >= 2) {
    if (rest < 10) {
      start[Room - 2] = ' ';
      start[Room - 1] = rest != 0 ? static_cast<char>('0' + rest) : ' ';
    } else {
      std::memcpy(start + Room - 2, &kDigitPairs[size_t{2} * (rest % 100)], 2);
    }
    if constexpr (Room > 2) WriteDigitsOrBlanks<Room - 2>(start, rest / 100);
  }
}

// The magnitude's digits, right-aligned in the `Width` bytes at `start`,
// blanks before them ("0" for 0); only the last `Width` digits when there
// are more.
template <int Width>
inline void WriteNumberText(char* start, int value) {
  const unsigned magnitude = static_cast<unsigned>(value < 0 ? -value : value);
  WriteDigitsOrBlanks<Width>(start, magnitude);
  if (magnitude == 0) start[Width - 1] = '0';
}

template <int Width>
inline char* PutNumberText(char* p, int value) {
  WriteNumberText<Width>(p, value);
  return p + Width;
}

// An hhmm time as the listing shows it: the hour's text, ":", and the
// minute text, the time's last two digits ("05" for 5).
inline char* PutTimeText(char* p, int16_t time) {
  const int hour = time / 100;
  const int minute = time - 100 * hour;  // below 0 for a time below 0: its magnitude is shown
  p = PutNumberText<2>(p, hour);
  *p++ = ':';
  std::memcpy(p, &kDigitPairs[size_t{2} * static_cast<unsigned>(minute < 0 ? -minute : minute)], 2);
  return p + 2;
}

// The bytes the quick test below looks at more closely: control bytes,
// 127, "@" and every byte of 128 and above (rare in names). Every byte that
// kShownBytes writes as another is among them, as checked here.
constexpr bool MayBeShownOtherwise(uint8_t b) {
  return b < 0x20 || b >= 0x7f || b == '@';
}
constexpr bool QuickTestSeesEveryShownByte() {
  for (int b = 0; b < 256; ++b) {
    if (kShownBytes.Of[b] != static_cast<char>(b) &&
        !MayBeShownOtherwise(static_cast<uint8_t>(b))) {
      return false;
    }
  }
  return true;
}
static_assert(QuickTestSeesEveryShownByte());

// MayBeShownOtherwise for one of the sixteen bytes at `text`: each byte's
// test gives a flag byte, and the sixteen flags are looked at as two words.
// A loop of a constant count with no early end, which compilers turn into
// one vector test (SSE2 on x86-64); elsewhere it is sixteen plain tests.
inline bool MayBeShownOtherwise16(const char* text) {
  uint8_t flags[16];
  for (size_t i = 0; i < sizeof flags; ++i) {
    flags[i] = MayBeShownOtherwise(static_cast<uint8_t>(text[i])) ? 0xff : 0;
  }
  uint64_t halves[2];
  std::memcpy(halves, flags, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

// MayBeShownOtherwise for one of the `size` bytes at `text`: sixteen at a
// time, the last sixteen overlapping those before; byte by byte when there
// are fewer.
inline bool MayBeShownOtherwise(const char* text, size_t size) {
  if (size < 16) {
    for (size_t i = 0; i < size; ++i) {
      if (MayBeShownOtherwise(static_cast<uint8_t>(text[i]))) return true;
    }
    return false;
  }
  for (size_t at = 0; at + 16 < size; at += 16) {
    if (MayBeShownOtherwise16(text + at)) return true;
  }
  return MayBeShownOtherwise16(text + size - 16);
}

// The first `width` characters of a caller's text, blank-padded, each byte
// as it is shown (kShownBytes). Texts from the store have their full width,
// so that copy is of a constant size, and a name with nothing to change
// (nearly every name) costs one quick test instead of the table per byte,
// which would cost two fifths more of a whole run.
inline char* PutCallerText(char* p, std::string_view text, size_t width) {
  size_t shown = width;
  bool mayChange = true;
  if (text.size() >= width) {
    std::memcpy(p, text.data(), width);
    mayChange = MayBeShownOtherwise(p, width);
  } else {
    shown = text.size();
    std::memcpy(p, text.data(), shown);
    std::memset(p + shown, ' ', width - shown);
  }
  if (mayChange) {
    for (size_t i = 0; i < shown; ++i) p[i] = kShownBytes.Of[static_cast<uint8_t>(p[i])];
  }
  return p + width;
}

// The line of one listed record, without CR LF; returns its end.
char* PutCallerLine(char* p, const CallerRecordView& record, int16_t duration,
                    bool postDroppedCarrier, std::string_view droppedColumn) {
  p = PutText(p, "  @07@");
  p = PutTimeText(p, record.LogonTime);
  *p++ = ' ';
  p = PutTimeText(p, record.LogoffTime);
  p = PutText(p, " @03@");
  p = PutNumberText<3>(p, duration);
  p = PutText(p, "  @0E@");
  p = PutCallerText(p, record.UserName, kNameColumnWidth);
  *p++ = ' ';
  if (record.CarrierFlag == kCarrierDropped && postDroppedCarrier) {
    p = PutText(p, "@0C@");
    p = PutText(p, droppedColumn);
  } else {
    p = PutText(p, "@0A@");
    p = PutCallerText(p, record.From, kFromColumnWidth);
  }
  *p++ = ' ';
  p = PutText(p, SpeedColour(record.Speed));
  if (record.Speed == 0) {
    p = PutText(p, "LOCAL");
  } else {
    p = PutNumberText<5>(p, record.Speed);
  }
  p = record.EcFlag == 'N' ? PutText(p, "   ") : PutText(p, "/EC");
  if (record.CallCount < 2) {
    p = PutText(p, "@0C@  NEW");
  } else {
    p = PutText(p, "@0A@");
    p = PutNumberText<5>(p, record.CallCount);
  }
  p = PutText(p, " @0B@");
  return PutNumberText<3>(p, record.Node);
}

// The same followed by CR LF, as the file gets it, built in the display
// file's queue.
void PutEndedCallerLine(DisplayFile* display, const CallerRecordView& record, int16_t duration,
                        bool postDroppedCarrier, std::string_view droppedColumn) {
  char* const start = DisplayLineRoom(display, kLongestCallerLine);
  char* p = PutCallerLine(start, record, duration, postDroppedCarrier, droppedColumn);
  p = PutText(p, "\r\n");
  DisplayLineBuilt(display, static_cast<size_t>(p - start));
}

// The filters of the listing, in their order; true when the record is left out.
inline bool IsFilteredOut(const CallerRecordView& record, const RunOptions& options,
                          const BbsConfig& config, std::string_view sysopKey,
                          const ExclusionRules& exclusions) {
  if (options.RestrictToNode && record.Node != config.NodeNumber) return true;
  if (!options.IncludeSysop && EqualsUpperPadded(sysopKey, record.UserName, kUserNameWidth)) {
    return true;
  }
  if (!options.IncludeLocal && record.Speed == 0) return true;
  return IsExcludedBy(record, exclusions);
}

}  // namespace

bool IsExcluded(const CallerRecord& record, const ExclusionList& list) {
  return IsExcludedBy(ViewOf(record), ParseExclusions(list));
}

std::string NumberText(int16_t value, int16_t width) {
  if (width <= 0) return {};
  std::string text(static_cast<size_t>(width), ' ');
  // A 16-bit magnitude has at most five digits; wider texts are blanks before them.
  char* const end = text.data() + text.size();
  switch (width) {
    case 1:
      WriteNumberText<1>(end - 1, value);
      break;
    case 2:
      WriteNumberText<2>(end - 2, value);
      break;
    case 3:
      WriteNumberText<3>(end - 3, value);
      break;
    case 4:
      WriteNumberText<4>(end - 4, value);
      break;
    default:
      WriteNumberText<5>(end - 5, value);
      break;
  }
  return text;
}

std::string SysopKey(std::string_view sysopName) {
  return PadOrCut(UpperCase(sysopName), kUserNameWidth);
}

std::string CallerLine(const CallerRecord& record, int16_t duration, bool postDroppedCarrier) {
  char line[kLongestCallerLine];
  char* end =
      PutCallerLine(line, ViewOf(record), duration, postDroppedCarrier, DroppedCarrierColumn());
  return std::string(line, end);
}

bool IsTimeOfDay(int16_t time) {
  return time >= 0 && time / 100 <= 23 && time % 100 <= 59;
}

int16_t CallDuration(int16_t logonTime, int16_t logoffTime) {
  // A time that is not a time of day (a damaged record, or a DOOR.SYS time
  // line like "14:75") tells no length: such a call is longer than any
  // listed call, so it is left out and adds nothing to the footer's figures,
  // which therefore never turn negative or wrap. Its node still counts as
  // seen, as for any call too long to list.
  if (!IsTimeOfDay(logonTime) || !IsTimeOfDay(logoffTime)) return kMinutesPerDay;
  int logonHour = logonTime / 100;
  int logoffHour = logoffTime / 100;
  if (logoffHour < logonHour) logoffHour += 24;  // the call passed midnight
  int logonMinute = 60 * logonHour + logonTime % 100;
  int logoffMinute = 60 * logoffHour + logoffTime % 100;
  int duration = logoffMinute - logonMinute;
  // A log-off earlier in the same hour can only be a call across midnight
  // of nearly a day; that is longer than any listed call, so it is left out
  // instead of being listed with a negative length.
  if (duration < 0) duration += kMinutesPerDay;
  return static_cast<int16_t>(duration);
}

// The records come from the store in the pieces it has read ahead, so a
// record costs no call of its own to read; its filters are the small inline
// functions above, and a record that passes them costs the call for its
// length and, when it is listed, the one for its line.
ListingTotals ListCallers(int32_t recordCount, const RunOptions& options, const BbsConfig& config,
                          const ExclusionList& exclusions, CallerStore* store,
                          DisplayFile* display) {
  ListingTotals totals;
  const bool quiet = QuietMode();
  const std::string sysopKey = SysopKey(config.SysopName);
  const std::string droppedColumn = DroppedCarrierColumn();
  const ExclusionRules rules = ParseExclusions(exclusions);
  // "Last processed" is shown at the looks, so its name is kept from the
  // record it came from (the record's bytes are gone after the next read).
  char lastProcessed[kUserNameWidth];
  std::optional<std::string_view> lastProcessedName;
  int32_t untilLook = 1;  // the first look comes after the first record
  for (int32_t k = 1; k <= recordCount;) {
    const std::span<const uint8_t> records = ReadNextCallers(store, recordCount - k + 1);
    for (size_t at = 0; at < records.size(); at += kCallerRecordSize, ++k) {
      const CallerRecordView record = ViewCallerRecord(records.data() + at);
      if (!IsFilteredOut(record, options, config, sysopKey, rules)) {
        if (!quiet) {
          const size_t size = std::min(record.UserName.size(), sizeof lastProcessed);
          std::memcpy(lastProcessed, record.UserName.data(), size);
          lastProcessedName = std::string_view(lastProcessed, size);
        }
        if (record.Node >= 1 && record.Node <= kHighestNode) {
          totals.NodesSeen[static_cast<size_t>(record.Node)] = true;
        }
        int16_t duration = CallDuration(record.LogonTime, record.LogoffTime);
        if (duration <= kLongestCall) {
          PutEndedCallerLine(display, record, duration, options.PostDroppedCarrier, droppedColumn);
          ++totals.Calls;
          totals.Minutes += duration;
        }
      }
      // The timer event may end the run at a look; the lines so far stay in the file.
      if (--untilLook == 0 || k == recordCount) {
        ShowListingProgress(k, recordCount, record.UserName, lastProcessedName);
        untilLook = kRecordsPerLook;
      }
    }
  }
  if (quiet) FinishPropeller();
  if (totals.Calls == 0) {
    WriteDisplayLine(display, "");
    // Centred in 79 columns: (79 - 24) / 2 blanks.
    WriteDisplayLine(display, std::string((79 - kNoInformationNotice.size()) / 2, ' ') + "@0C@" +
                                  std::string(kNoInformationNotice));
  }
  FlushDisplayLines(display);
  return totals;
}

}  // namespace visitlog
