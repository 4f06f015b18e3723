// visitlog: records the caller of a Wildcat! node in the day's caller store
// and rewrites the board's display file of the day's callers.
#include <cstdio>
#include <new>

#include "platform/command_line_text.h"
#include "platform/host_process.h"
#include "platform/memory_reserve.h"
#include "run/run_sequence.h"

int main(int argc, char** argv) {
  // The caller store and the display file come first: nothing of the host
  // may end or stop the run half-way, not even memory running out.
  visitlog::KeepMemoryReserve("visitlog", 0);
  visitlog::PrepareHostProcess();
  try {
    // The board hands the program one command line.
    return visitlog::RunProgram(visitlog::CommandLineText(argc, argv));
  } catch (const std::bad_alloc&) {
    // Out of memory again where the run ends, or before it began: one line
    // that needs no memory of its own.
    std::fputs("visitlog: out of memory\n", stderr);
    return 0;
  }
}
