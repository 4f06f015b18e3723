// visitlog: records the caller of a Wildcat! node in the day's caller store
// and rewrites the board's display file of the day's callers.
#include <string>

#include "run/run_sequence.h"

int main(int argc, char** argv) {
  // The board hands the program one command line; argv words joined with
  // single blanks give it back.
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  return visitlog::RunProgram(commandLine);
}
