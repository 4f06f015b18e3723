#include "store/caller_capture.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/user_file.h"
#include "platform/failure.h"
#include "run/error_handling.h"
#include "run/guarded_file.h"
#include "run/text_rules.h"

namespace visitlog {

namespace {

// How many bytes before the log's last byte the dropped-carrier test reads.
constexpr int64_t kTailLength = 80;
// More minutes than this since the log-off time make the call stale.
constexpr int kStaleMinutes = 2;

bool IsNameSeparator(char c) {
  return c == ' ' || c == '.' || c == '_' || c == '-' || c == '\'';
}

// The number at the start of a piece of a line, rounded into 32 bits.
int32_t PieceNumber(std::string_view line, size_t start, size_t length) {
  if (start >= line.size()) return 0;
  return RoundToInt32(NumberFromText(line.substr(start, length)));
}

void CloseDropFile(DosFile* dropFile, const FileNames& names) {
  Guarded(Handler::DropFileRead, location::kDropFileClose, names.DropFile,
          [&] { return CloseDosFile(dropFile); });
}

// True when the tail of the node's activity log tells of a dropped carrier.
// A missing log (or directory) and an empty log hold no such line.
bool CarrierWasDropped(const BbsConfig& config, const FileNames& names) {
  const std::string name = ActivityLogName(names, config.NodeNumber);
  const std::string path = std::string(kHomePrefix) + name;
  DosFile log;
  if (Guarded(Handler::ActivityLogOpen, location::kActivityLogOpen, name,
              [&] { return OpenDosFile(path, ShareMode::ReadDenyNone, &log); })) {
    CloseDosFile(&log);
    return false;
  }
  int64_t length = 0;
  if (int failure = FileLength(log, &length)) {
    ReportUnguardedFailure("the length query", failure, name);
  }
  // Positions count from 1: the bytes from max(L - 80, 1) up to the one
  // before the last. An empty log has nothing to read (not a read of -1
  // bytes, which would end the run and lose the caller).
  std::vector<uint8_t> tail;
  if (length > 0) {
    const int64_t start = std::max<int64_t>(length - kTailLength, 1);
    tail.resize(static_cast<size_t>(length - start));
    Guarded(Handler::ActivityLogRead, location::kActivityLogRead, name,
            [&] { return ReadExactAt(log, start - 1, tail); });
  }
  Guarded(Handler::ActivityLogRead, location::kActivityLogClose, name,
          [&] { return CloseDosFile(&log); });
  const std::string_view text(reinterpret_cast<const char*>(tail.data()), tail.size());
  return text.find(names.CarrierLossLine) != std::string_view::npos;
}

}  // namespace

std::string ReadDropLines(DosFile& dropFile, int count, std::string_view reportedName) {
  std::string line;
  for (int i = 0; i < count; ++i) {
    Guarded(Handler::DropFileRead, location::kDropFileReadLine, reportedName,
            [&] { return ReadTextLine(dropFile, &line); });
  }
  return line;
}

std::string CleanUpName(std::string_view name) {
  std::string out(name);
  // The first character is never changed; the one after a separator is
  // skipped unexamined, so it keeps its case even when it is a separator.
  for (size_t i = 1; i < out.size(); ++i) {
    const char c = out[i];
    if (IsNameSeparator(c)) {
      ++i;
    } else if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

int16_t TimeLineValue(std::string_view line) {
  // hh is the first two characters and mm the fourth and fifth, by position.
  std::string text(line.substr(0, 2));
  if (line.size() > 3) text += line.substr(3, 2);
  return RoundToInt16(NumberFromText(text));
}

bool IsStaleCall(std::string_view logoffLine, int hour, int minute) {
  const int64_t h = PieceNumber(logoffLine, 0, 2);
  const int64_t m = PieceNumber(logoffLine, 3, 2);
  int64_t nowHour = hour;
  // A run just after midnight for a call that ended before it.
  if (nowHour < h) nowHour += 24;
  return (nowHour * 60 + minute) - (h * 60 + m) > kStaleMinutes;
}

std::string ActivityLogName(const FileNames& names, int16_t node) {
  std::string digits = std::to_string(std::abs(int32_t{node}));
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return names.ActivityLog + "." + digits;
}

void CaptureCaller(const BbsConfig& config, const FileNames& names, const LocalDateTime& now,
                   CallerStore* store) {
  const std::string& dropName = names.DropFile;
  DosFile drop;
  if (Guarded(Handler::DropFileOpen, location::kDropFileOpen, dropName, [&] {
        return OpenDosFile(std::string(kCurrentPrefix) + dropName, ShareMode::ReadDenyNone, &drop);
      })) {
    CloseDosFile(&drop);  // no DOOR.SYS: no caller
    return;
  }

  CallerRecord record;
  // Numbers beyond 16 bits are held at the nearest 16-bit value.
  record.Speed = RoundToInt16(NumberFromText(ReadDropLines(drop, 2, dropName)));  // line 2
  record.Node = RoundToInt16(NumberFromText(ReadDropLines(drop, 2, dropName)));   // line 4
  const std::string nameLine = ReadDropLines(drop, 6, dropName);                  // line 10
  if (nameLine.empty()) {
    CloseDropFile(&drop, names);
    return;
  }
  record.UserName = CleanUpName(RightTrimBlanks(nameLine));
  record.From = ReadDropLines(drop, 1, dropName);                                     // line 11
  record.CallCount = RoundToInt16(NumberFromText(ReadDropLines(drop, 5, dropName)));  // line 16
  const int32_t userRecord = RoundToInt32(NumberFromText(ReadDropLines(drop, 10, dropName)));
  const std::string ecLine = ReadDropLines(drop, 12, dropName);  // line 38
  record.EcFlag = ecLine.empty() ? ' ' : ecLine[0];
  record.LogonTime = TimeLineValue(ReadDropLines(drop, 6, dropName));  // line 44
  const std::string logoffLine = ReadDropLines(drop, 1, dropName);     // line 45
  if (IsStaleCall(logoffLine, now.Hour, now.Minute)) {
    CloseDropFile(&drop, names);
    return;
  }
  record.LogoffTime = TimeLineValue(logoffLine);
  record.UserTag = std::string(kUserTagWidth, ' ');
  record.CarrierFlag = 0;
  CloseDropFile(&drop, names);

  record.UserTag = ReadUserTag(userRecord, config, names);
  if (CarrierWasDropped(config, names)) record.CarrierFlag = kCarrierDropped;
  AppendCaller(record, store);
}

}  // namespace visitlog
