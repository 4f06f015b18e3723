// The run log: a host file the sysop names, to which every run adds one line.
#pragma once

#include <string>
#include <string_view>

namespace visitlog {

// Appends `line` (its line end included) to the file at hostPath, created
// when missing, in one write in append mode, so the lines of nodes that end
// at the same moment never interleave. Returns 0 or a failure number.
int AppendRunLogLine(const std::string& hostPath, std::string_view line);

}  // namespace visitlog
