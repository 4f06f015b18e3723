#include "store/caller_capture.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/error_handling.h"
#include "base/guarded_file.h"
#include "base/text_rules.h"
#include "board/user_file.h"
#include "platform/failure.h"

namespace visitlog {

namespace {

// The DOOR.SYS lines a call is read from, by their line numbers (the first
// line is 1), in reading order.
namespace door_line {
constexpr int kSpeed = 2;
constexpr int kNode = 4;
constexpr int kUserName = 10;
constexpr int kFrom = 11;
constexpr int kCallCount = 16;
constexpr int kUserRecord = 26;  // the key of the user-file lookup; not stored
constexpr int kEcFlag = 38;
constexpr int kLogonTime = 44;
constexpr int kLogoffTime = 45;
}  // namespace door_line

// DOOR.SYS read downwards: the lines read so far, so a field is asked for by
// its line number and the lines between are read past.
struct DropFileReader {
  DosFile& File;
  std::string_view ReportedName;
  int LinesRead = 0;

  // Line `lineNumber`, below every line asked for before.
  std::string Line(int lineNumber) {
    std::string line = ReadDropLines(File, lineNumber - LinesRead, ReportedName);
    LinesRead = lineNumber;
    return line;
  }
  int32_t Number(int lineNumber) { return RoundToInt32(NumberFromText(Line(lineNumber))); }
  // Numbers beyond 16 bits are held at the nearest 16-bit value.
  int16_t SmallNumber(int lineNumber) { return RoundToInt16(NumberFromText(Line(lineNumber))); }
};

// How many bytes before the log's last byte the dropped-carrier test reads.
constexpr int64_t kTailLength = 80;
// More minutes than this since the log-off time make the call stale; a
// board's clock this many minutes ahead of the host's still passes.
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
  if (FileFailure failure = FileLength(log, &length)) {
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

bool IsStaleCall(std::string_view logoffLine, const LocalDateTime& now) {
  const int64_t h = PieceNumber(logoffLine, 0, 2);
  const int64_t m = PieceNumber(logoffLine, 3, 2);
  int64_t nowHour = now.Hour;
  // A run just after midnight for a call that ended before it.
  if (nowHour < h) nowHour += 24;
  if ((nowHour * 60 + now.Minute) - (h * 60 + m) <= kStaleMinutes) return false;
  // What the host's clock showed in each of the real minutes just before
  // the run, and will show in those just after it (a board's clock a little
  // ahead): a log-off among them passes across an hour, midnight and a
  // change of the zone's offset too, where the count above does not.
  for (int k = -kStaleMinutes; k <= kStaleMinutes; ++k) {
    if (k == 0) continue;
    const LocalDateTime then = LocalTimeAfter(now, 60 * k);
    if (then.Hour == h && then.Minute == m) return false;
  }
  return true;
}

std::string ActivityLogName(const FileNames& names, int16_t node) {
  std::string digits = std::to_string(std::abs(int32_t{node}));
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return names.ActivityLog + "." + digits;
}

DropFileCall ReadDropFileCall(const FileNames& names, const LocalDateTime& now) {
  DropFileCall call;
  const std::string& dropName = names.DropFile;
  DosFile drop;
  if (FileFailure missing = Guarded(Handler::DropFileOpen, location::kDropFileOpen, dropName, [&] {
        return OpenDosFile(std::string(kCurrentPrefix) + dropName, ShareMode::ReadDenyNone, &drop);
      })) {
    CloseDosFile(&drop);  // no DOOR.SYS: no caller
    call.Result = CallerResult::NoDropFile;
    call.MissingDropFile = std::move(missing);
    return call;
  }

  CallerRecord& record = call.Record;
  DropFileReader door{drop, dropName};
  record.Speed = door.SmallNumber(door_line::kSpeed);
  record.Node = door.SmallNumber(door_line::kNode);
  const std::string nameLine = door.Line(door_line::kUserName);
  if (nameLine.empty()) {
    CloseDropFile(&drop, names);
    call.Result = CallerResult::NoCaller;
    return call;
  }
  record.UserName = CleanUpName(RightTrimBlanks(nameLine));
  record.From = door.Line(door_line::kFrom);
  record.CallCount = door.SmallNumber(door_line::kCallCount);
  call.UserRecord = door.Number(door_line::kUserRecord);
  const std::string ecLine = door.Line(door_line::kEcFlag);
  record.EcFlag = ecLine.empty() ? ' ' : ecLine[0];
  record.LogonTime = TimeLineValue(door.Line(door_line::kLogonTime));
  call.LogoffLine = door.Line(door_line::kLogoffTime);
  if (IsStaleCall(call.LogoffLine, now)) {
    CloseDropFile(&drop, names);
    call.Result = CallerResult::Stale;
    return call;
  }
  record.LogoffTime = TimeLineValue(call.LogoffLine);
  record.UserTag = std::string(kUserTagWidth, ' ');
  record.CarrierFlag = 0;
  CloseDropFile(&drop, names);
  call.Result = CallerResult::Recorded;
  return call;
}

DropFileCall ReadCaller(const BbsConfig& config, const FileNames& names, const LocalDateTime& now) {
  DropFileCall call = ReadDropFileCall(names, now);
  if (call.Result != CallerResult::Recorded) return call;
  call.Record.UserTag = ReadUserTag(call.UserRecord, config, names);
  if (CarrierWasDropped(config, names)) call.Record.CarrierFlag = kCarrierDropped;
  return call;
}

void AppendCapturedCall(DropFileCall* call, CallerStore* store) {
  if (call->Result != CallerResult::Recorded) return;
  if (HoldsSameCall(call->Record, store)) {
    call->Result = CallerResult::AlreadyRecorded;
    return;
  }
  AppendCaller(call->Record, store);
}

}  // namespace visitlog
