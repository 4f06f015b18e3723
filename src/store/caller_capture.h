// The capture of the caller who has just used this node: DOOR.SYS in the
// node's work directory, the user text from the user file, the dropped-
// carrier mark from the node's activity log, appended to the caller store.
#pragma once

#include <string>
#include <string_view>

#include "board/bbs_config.h"
#include "platform/clock.h"
#include "platform/dos_file.h"
#include "run/file_names.h"
#include "store/caller_store.h"

namespace visitlog {

// Reads DOOR.SYS and appends its caller, or adds nothing (no DOOR.SYS, an
// empty name line, a stale call). `now` is the time of day of the run.
void CaptureCaller(const BbsConfig& config, const FileNames& names, const LocalDateTime& now,
                   CallerStore* store);

// Reads the next `count` lines of the open drop file and returns the last;
// a file that ends first is reported (failure 62) under `reportedName`.
std::string ReadDropLines(DosFile& dropFile, int count, std::string_view reportedName);
// Capitals only at the start of each word: "JOHN DOE" gives "John Doe".
std::string CleanUpName(std::string_view name);
// hhmm of a time line "hh:mm", the pieces taken by position.
int16_t TimeLineValue(std::string_view line);
// True when more than 2 minutes have passed since the log-off time line.
bool IsStaleCall(std::string_view logoffLine, int hour, int minute);
// "ACTIVITY.007" for node 7 (the sign dropped, at least three digits).
std::string ActivityLogName(const FileNames& names, int16_t node);

}  // namespace visitlog
