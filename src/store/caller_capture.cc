#include "store/caller_capture.h"

#include <cstdint>
#include <string>

#include "base/text_rules.h"
#include "board/activity_log.h"
#include "board/drop_file.h"
#include "board/user_file.h"
#include "platform/cp437.h"
#include "store/two_minute_rule.h"

namespace visitlog {

namespace {

bool IsNameSeparator(char c) {
  return c == ' ' || c == '.' || c == '_' || c == '-' || c == '\'';
}

// A DOOR.SYS line's number; numbers beyond 16 bits are held at the nearest
// 16-bit value.
int16_t SmallNumber(std::string_view line) {
  return RoundToInt16(NumberFromText(line));
}

}  // namespace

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

DropFileCall ReadDropFileCall(const FileNames& names, const LocalDateTime& now) {
  DropFileCall call;
  DropFileLines door = ReadDropFile(names);
  if (door.Missing) {
    call.Result = CallerResult::NoDropFile;  // no DOOR.SYS: no caller
    call.MissingDropFile = std::move(door.Missing);
    return call;
  }
  CallerRecord& record = call.Record;
  record.Speed = SmallNumber(door.Speed);
  record.Node = SmallNumber(door.Node);
  if (door.UserName.empty()) {
    call.Result = CallerResult::NoCaller;
    return call;
  }
  record.UserName = CleanUpName(RightTrimBlanks(door.UserName));
  record.From = door.From;
  record.CallCount = SmallNumber(door.CallCount);
  call.UserRecord = RoundToInt32(NumberFromText(door.UserRecord));
  record.EcFlag = door.EcFlag.empty() ? ' ' : door.EcFlag[0];
  record.LogonTime = TimeLineValue(door.LogonTime);
  call.LogoffLine = door.LogoffTime;
  if (IsStaleCall(call.LogoffLine, now)) {
    call.Result = CallerResult::Stale;
    return call;
  }
  record.LogoffTime = TimeLineValue(call.LogoffLine);
  record.UserTag = std::string(kUserTagWidth, ' ');
  record.CarrierFlag = 0;
  call.Result = CallerResult::Recorded;
  return call;
}

DropFileCall ReadCaller(const BbsConfig& config, const FileNames& names, const LocalDateTime& now) {
  DropFileCall call = ReadDropFileCall(names, now);
  if (call.Result != CallerResult::Recorded) return call;
  call.Record.UserTag = ReadUserTag(call.UserRecord, config, names);
  const std::string tail = ReadActivityLogTail(names, config.NodeNumber);
  if (tail.find(names.CarrierLossLine) != std::string::npos) {
    call.Record.CarrierFlag = kCarrierDropped;
  }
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

void NoteCapture(const DropFileCall& call, const LocalDateTime& when, CaptureOutcome* outcome) {
  outcome->Caller = call.Result;
  // Texts from DOOR.SYS go to standard error and the run log as their code
  // page 437 glyphs, as the console shows them: a control byte in a caller's
  // name never reaches the sysop's terminal as a code.
  outcome->CallerName = Cp437ToUtf8(call.Record.UserName);
  outcome->LogoffLine = Cp437ToUtf8(call.LogoffLine);
  outcome->HostHour = when.Hour;
  outcome->HostMinute = when.Minute;
  if (call.Result == CallerResult::NoDropFile) {
    outcome->MissingDropFile = call.MissingDropFile;
  }
}

}  // namespace visitlog
