#include "bulletin/caller_lines.h"

#include <cstring>
#include <string>
#include <string_view>

#include "console/progress.h"
#include "platform/cp437.h"
#include "platform/timer.h"
#include "run/file_names.h"
#include "run/text_rules.h"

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

// A caller's own texts must never form a board code nor reach a caller's
// terminal as a control code. Every "@" in them is written as code page 437
// byte 224, the small alpha, which the board shows as plain text and which
// looks most like the letter inside an "@"; every control byte (below 32, and
// 127: ESC, BEL, BS, CR, LF, Ctrl-Z and the rest) as byte 250, the middle
// dot. One byte for one, so the columns keep their widths. The store keeps
// the texts as the caller gave them.
struct ShownBytes {
  char Of[256];
  constexpr ShownBytes() : Of() {
    for (int b = 0; b < 256; ++b) {
      const bool control = b < 32 || b == 127;
      Of[b] = control ? cp437::kMiddleDot : b == '@' ? cp437::kSmallAlpha : static_cast<char>(b);
    }
  }
};
constexpr ShownBytes kShownBytes;

constexpr std::string_view kNoInformationNotice = "NO INFORMATION AVAILABLE";

// True when `value` and the upper-cased `field`, both cut or blank-padded to
// `width` characters, are equal (no text is built).
bool EqualsUpperPadded(std::string_view value, std::string_view field, size_t width) {
  for (size_t i = 0; i < width; ++i) {
    char a = i < value.size() ? value[i] : ' ';
    char b = i < field.size() ? UpperChar(field[i]) : ' ';
    if (a != b) return false;
  }
  return true;
}

// A caller line is built in a fixed buffer, once per listed record: every
// piece has a bounded width, so the line never outgrows it.
struct LineBuffer {
  char Bytes[192];
  size_t Size = 0;

  void Put(char c) { Bytes[Size++] = c; }
  void Put(std::string_view text) {
    std::memcpy(Bytes + Size, text.data(), text.size());
    Size += text.size();
  }
  void PutBlanks(size_t count) {
    std::memset(Bytes + Size, ' ', count);
    Size += count;
  }
  std::string_view View() const { return {Bytes, Size}; }
};

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The magnitude's digits, right-aligned in the `width` bytes at `start`,
// two at a time; only the last `width` digits when there are more.
void WriteNumberText(char* start, int value, int width) {
  char* p = start + width;
  unsigned magnitude = static_cast<unsigned>(value < 0 ? -value : value);
  while (p - start >= 2 && magnitude >= 10) {
    const size_t pair = magnitude % 100;
    magnitude /= 100;
    p -= 2;
    p[0] = kDigitPairs[2 * pair];
    p[1] = kDigitPairs[2 * pair + 1];
  }
  // The last digit: what is left of the magnitude, or the 0 of a zero value.
  if (p > start && (magnitude != 0 || p == start + width)) {
    *--p = static_cast<char>('0' + magnitude % 10);
  }
  while (p > start) *--p = ' ';
}

void PutNumberText(LineBuffer* out, int value, int width) {
  WriteNumberText(out->Bytes + out->Size, value, width);
  out->Size += static_cast<size_t>(width);
}

// The minute text of an hhmm time: its last two digits, "05" for 5.
void PutMinuteText(LineBuffer* out, int16_t time) {
  size_t start = out->Size;
  PutNumberText(out, time, 2);
  if (out->Bytes[start] == ' ') out->Bytes[start] = '0';
}

// The first `width` characters of a caller's text, blank-padded, each byte
// as it is shown (kShownBytes).
void PutCallerText(LineBuffer* out, std::string_view text, size_t width) {
  const size_t shown = text.size() < width ? text.size() : width;
  char* const start = out->Bytes + out->Size;
  std::memcpy(start, text.data(), shown);
  std::memset(start + shown, ' ', width - shown);
  for (size_t i = 0; i < shown; ++i) start[i] = kShownBytes.Of[static_cast<uint8_t>(start[i])];
  out->Size += width;
}

void PutCallerLine(LineBuffer* out, const CallerRecord& record, int16_t duration,
                   bool postDroppedCarrier, std::string_view droppedColumn) {
  out->Put("  @07@");
  PutNumberText(out, record.LogonTime / 100, 2);
  out->Put(':');
  PutMinuteText(out, record.LogonTime);
  out->Put(' ');
  PutNumberText(out, record.LogoffTime / 100, 2);
  out->Put(':');
  PutMinuteText(out, record.LogoffTime);
  out->Put(" @03@");
  PutNumberText(out, duration, 3);
  out->Put("  @0E@");
  PutCallerText(out, record.UserName, kNameColumnWidth);
  out->Put(' ');
  if (record.CarrierFlag == kCarrierDropped && postDroppedCarrier) {
    out->Put("@0C@");
    out->Put(droppedColumn);
  } else {
    out->Put("@0A@");
    PutCallerText(out, record.From, kFromColumnWidth);
  }
  out->Put(' ');
  out->Put(SpeedColour(record.Speed));
  if (record.Speed == 0) {
    out->Put("LOCAL");
  } else {
    PutNumberText(out, record.Speed, 5);
  }
  out->Put(record.EcFlag == 'N' ? "   " : "/EC");
  if (record.CallCount < 2) {
    out->Put("@0C@  NEW");
  } else {
    out->Put("@0A@");
    PutNumberText(out, record.CallCount, 5);
  }
  out->Put(" @0B@");
  PutNumberText(out, record.Node, 3);
}

// The filters of the listing, in their order; true when the record is left out.
bool IsFilteredOut(const CallerRecord& record, const RunOptions& options, const BbsConfig& config,
                   std::string_view sysopKey, const ExclusionList& exclusions) {
  if (options.RestrictToNode && record.Node != config.NodeNumber) return true;
  if (!options.IncludeSysop && EqualsUpperPadded(sysopKey, record.UserName, kUserNameWidth)) {
    return true;
  }
  if (!options.IncludeLocal && record.Speed == 0) return true;
  return IsExcluded(record, exclusions);
}

}  // namespace

bool IsExcluded(const CallerRecord& record, const ExclusionList& list) {
  int count = list.Count < kMaxExclusionEntries ? list.Count : kMaxExclusionEntries;
  for (int i = 0; i < count; ++i) {
    std::string_view entry = list.Entries[static_cast<size_t>(i)];
    if (entry.size() < 2) continue;
    std::string_view type = entry.substr(0, 2);
    std::string_view value = entry.substr(2);
    size_t first = value.find_first_not_of(' ');
    value = first == std::string_view::npos ? std::string_view() : value.substr(first);
    if (type == "P:") {
      if (EqualsUpperPadded(value, record.UserTag, kTagCompareWidth)) return true;
    } else if (type == "U:") {
      if (EqualsUpperPadded(value, record.UserName, kUserNameWidth)) return true;
    } else if (type == "N:") {
      if (RoundToInt16(NumberFromText(value)) == record.Node) return true;
    }
  }
  return false;
}

std::string NumberText(int16_t value, int16_t width) {
  if (width <= 0) return {};
  std::string text(static_cast<size_t>(width), ' ');
  WriteNumberText(text.data(), value, width);
  return text;
}

std::string SysopKey(std::string_view sysopName) {
  return PadOrCut(UpperCase(sysopName), kUserNameWidth);
}

std::string CallerLine(const CallerRecord& record, int16_t duration, bool postDroppedCarrier) {
  LineBuffer line;
  PutCallerLine(&line, record, duration, postDroppedCarrier, DroppedCarrierColumn());
  return std::string(line.View());
}

std::string_view SpeedColour(int16_t speed) {
  if (speed < 1200) return "@03@";
  if (speed < 2400) return "@07@";
  if (speed < 9600) return "@0E@";
  if (speed < 14400) return "@0B@";
  return "@0F@";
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

ListingTotals ListCallers(int32_t recordCount, const RunOptions& options, const BbsConfig& config,
                          const ExclusionList& exclusions, CallerStore* store,
                          DisplayFile* display) {
  ListingTotals totals;
  const bool quiet = QuietMode();
  const std::string sysopKey = SysopKey(config.SysopName);
  const std::string droppedColumn = DroppedCarrierColumn();
  CallerRecord record;  // one record in memory, reused for the whole day
  for (int32_t k = 1; k <= recordCount; ++k) {
    ReadNextCaller(store, &record);
    if (quiet) {
      PropellerStep();
    } else {
      ShowProgress(k, recordCount);
      ShowReadingValue(record.UserName);
    }
    if (!IsFilteredOut(record, options, config, sysopKey, exclusions)) {
      if (!quiet) ShowLastProcessedValue(record.UserName);
      if (record.Node >= 1 && record.Node <= kHighestNode) {
        totals.NodesSeen[static_cast<size_t>(record.Node)] = true;
      }
      int16_t duration = CallDuration(record.LogonTime, record.LogoffTime);
      if (duration <= kLongestCall) {
        LineBuffer line;
        PutCallerLine(&line, record, duration, options.PostDroppedCarrier, droppedColumn);
        WriteDisplayLine(display, line.View());
        ++totals.Calls;
        totals.Minutes += duration;
      }
    }
    // The timer event may end the run here; the lines so far stay in the file.
    ServeTimerEvents();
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
