// The run log: a host file the sysop names, to which every run adds one line.
#pragma once

#include <string>
#include <string_view>

#include "platform/failure.h"

namespace visitlog {

// Appends `line` (its line end included) to the file at hostPath, created
// when missing, in one write in append mode, so the lines of nodes that end
// at the same moment never interleave. Returns the empty failure, or the
// failure with the host's reason (the setting names the path, so the
// failure does not repeat it).
FileFailure AppendRunLogLine(const std::string& hostPath, std::string_view line);

}  // namespace visitlog
