// visitlog: records the caller of a Wildcat! node in the day's caller store
// and rewrites the board's display file of the day's callers.
#include "platform/command_line_text.h"
#include "platform/host_process.h"
#include "run/run_sequence.h"

int main(int argc, char** argv) {
  // The caller store and the display file come first: nothing of the host
  // may end or stop the run half-way.
  visitlog::PrepareHostProcess();
  // The board hands the program one command line.
  return visitlog::RunProgram(visitlog::CommandLineText(argc, argv));
}
