// visitlog: records the caller of a Wildcat! node in the day's caller store
// and rewrites the board's display file of the day's callers.
#include <csignal>

#include "platform/command_line_text.h"
#include "run/run_sequence.h"

int main(int argc, char** argv) {
  // A console that went away (a closed pipe) must not end the run half-way:
  // the caller store and the display file come first.
  std::signal(SIGPIPE, SIG_IGN);
  // The board hands the program one command line.
  return visitlog::RunProgram(visitlog::CommandLineText(argc, argv));
}
