// The order of one run: options, board context, the caller store and the
// capture, the display file, the end. Every end of a run gives exit status 0.
//
// run/ has two floors. On top, this sequence, which calls every subsystem
// (board, store, bulletin, console). Beneath them all, the shared ground the
// subsystems stand on: error handling and the guarded file operations, the
// text rules, the board's file names and the run's options. Only the
// sequence includes subsystem headers; the ground includes nothing above
// platform/.
#pragma once

#include <string_view>

namespace visitlog {

// `commandLine` is the program's arguments joined with single blanks.
int RunProgram(std::string_view commandLine);

}  // namespace visitlog
