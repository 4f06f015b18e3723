// The run log: a host file the sysop names, to which every run adds one line.
#pragma once

#include <string>
#include <string_view>

#include "platform/failure.h"
#include "platform/wait_bound.h"

namespace visitlog {

// How long a run waits for the log's lock while another process has it. A
// run holds it for one write, so a longer wait means a holder that is stuck
// or not a run at all.
inline constexpr double kRunLogLockSeconds = 2;
inline constexpr char kRunLogHeldReason[] = "locked by another process for over 2 seconds";
// The log's lock counts against the run's bound on waiting
// (platform/wait_bound.h): a run that has used it up tries the lock once.
inline constexpr char kRunLogHeldPastBoundReason[] =
    "locked by another process after the run had waited 60 seconds for others";
static_assert(kWaitBoundSeconds == 60, "the reason names the bound");

// Appends `line` (its line end included) to the file at hostPath, created
// when missing, in append mode, while holding the log's lock, which every
// run on every host takes for its line (a one-byte lock at
// kShareLockOffset): the lines of nodes that end at the same moment never
// interleave, and a line the disk takes only in part is taken back, so no
// piece of it stays for the next line to be glued to, and no other node's
// line is touched. A log still locked after kRunLogLockSeconds gets no
// line (failure 70, kRunLogHeldReason). On a file system that keeps no
// locks the line is appended without one, and a part the disk took stays.
// Returns the empty failure, or the failure with the host's reason (the
// setting names the path, so the failure does not repeat it).
FileFailure AppendRunLogLine(const std::string& hostPath, std::string_view line);

// What AppendRunLogLine would meet at hostPath, asked without opening or
// making anything (for --check): the empty failure when this account may
// add to the file or make it in its directory; else 76 when the directory
// is not there (the reason saying so), 75 when a directory or device stands
// in the file's place, 70 when this account may not write there.
FileFailure ProbeRunLog(const std::string& hostPath);

// The reason of a run-log failure whose directory is not there.
inline constexpr char kRunLogNoDirectoryReason[] = "the directory it would be in is not there";

}  // namespace visitlog
