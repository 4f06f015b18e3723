// What became of the caller in DOOR.SYS, and the capture's words for the
// sysop: its line on standard error and its piece of the run log's line.
// The run hands both to its outcome (base/run_outcome.h) as text.
#pragma once

#include <string>

#include "platform/failure.h"

namespace visitlog {

enum class CallerResult {
  NotReached,  // the run ended before the capture
  Recorded,
  NoDropFile,       // DOOR.SYS missing (or its directory)
  NoCaller,         // DOOR.SYS names nobody (an empty name line)
  Stale,            // the log-off time is more than two minutes old
  AlreadyRecorded,  // the store holds the same call already (nothing appended)
};

// What the run took down of its capture. The texts from DOOR.SYS are the
// UTF-8 of their code page 437 glyphs, as the console shows them.
struct CaptureOutcome {
  CallerResult Caller = CallerResult::NotReached;
  std::string CallerName;  // as recorded or as it would have been
  std::string LogoffLine;  // DOOR.SYS's log-off time line (a stale call)
  int HostHour = 0;        // the host's time the call was judged against
  int HostMinute = 0;
  FileFailure MissingDropFile;   // NoDropFile: the open that failed, where and why
  bool DropFileDeleted = false;  // -k deleted DOOR.SYS at the end of the run
};

// The line for standard error on a caller not recorded, or recorded before
// a report ended the run (`reported`); "" when there is nothing to tell.
std::string CallerMessage(const CaptureOutcome& capture, bool reported);

// The run log's words on the caller: "recorded <name>", "not recorded: ...".
std::string CallerSummary(const CaptureOutcome& capture);

}  // namespace visitlog
