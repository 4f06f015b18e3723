// The order of one run: options, board context, the caller store and the
// capture, the display file, the end. Every end of a run gives exit status 0.
#pragma once

#include <string_view>

namespace visitlog {

// `commandLine` is the program's arguments joined with single blanks.
int RunProgram(std::string_view commandLine);

}  // namespace visitlog
