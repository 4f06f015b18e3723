// The capture of the caller who has just used this node: the record made
// from DOOR.SYS's lines (board/drop_file.h), the user text from the user
// file, the dropped-carrier mark from the tail of the node's activity log
// (board/activity_log.h), appended to the caller store.
#pragma once

#include <string>
#include <string_view>

#include "base/file_names.h"
#include "board/bbs_config.h"
#include "platform/clock.h"
#include "platform/failure.h"
#include "store/caller_store.h"
#include "store/capture_outcome.h"

namespace visitlog {

// The call DOOR.SYS describes, as the capture reads it.
struct DropFileCall {
  CallerResult Result = CallerResult::NoDropFile;  // Recorded: a caller to record
  CallerRecord Record;  // from the name line on (without user text and carrier mark)
  int32_t UserRecord = 0;
  std::string LogoffLine;
  FileFailure MissingDropFile;  // NoDropFile: the open that failed, where and why
};

// Reads DOOR.SYS in the current directory and judges its call against
// `now`, touching no other file; `Recorded` means there is a caller to record.
DropFileCall ReadDropFileCall(const FileNames& names, const LocalDateTime& now);

// Reads DOOR.SYS, and for a caller to record the user text from the user
// file and the dropped-carrier mark from the activity log: the whole record,
// read without the caller store. `now` is the time of day of the run.
DropFileCall ReadCaller(const BbsConfig& config, const FileNames& names, const LocalDateTime& now);

// The capture's step under the store's update handle, after ReadCaller: a
// caller to record is appended, unless the store holds the same call
// already (the result is then AlreadyRecorded); nothing else is touched.
void AppendCapturedCall(DropFileCall* call, CallerStore* store);

// Takes down in `outcome` what the capture made of DOOR.SYS at `when`.
void NoteCapture(const DropFileCall& call, const LocalDateTime& when, CaptureOutcome* outcome);

// Capitals only at the start of each word: "JOHN DOE" gives "John Doe".
std::string CleanUpName(std::string_view name);
// hhmm of a time line "hh:mm", the pieces taken by position.
int16_t TimeLineValue(std::string_view line);

}  // namespace visitlog
