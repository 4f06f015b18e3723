// run_instructions: the instructions of one whole run of the real program
// against the floor's, as callgrind (valgrind) counts them. The count is
// the same for the same binary and input whatever else the machine does,
// so it weighs a change of the per-record work where wall times wander by
// more than the change.
//
//   run_instructions [--records N] [--program PATH] [--keep DIR]
//
// --records: the store's size (1,000,000 by default); --program: the
// visitlog binary to count (the one beside this program by default), so
// that two builds can be set side by side; --keep: callgrind's files are
// left in DIR (program.out and floor.out, for callgrind_annotate). The run is run_bench's: quiet
// mode, no terminal, node 1's work directory, a fresh DOOR.SYS (so the capture runs too); then the
// floor (bench/floor.cc) on the same store with the display file's size and caller lines. Prints
// both counts and their ratio.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "bench_board.h"
#include "child_process.h"
#include "program_command.h"
#include "sample_board.h"
#include "temp_tree.h"

using namespace visitlog::tools;

namespace {

// The file of that name in one of PATH's directories, or "" when none is there.
std::string OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream directories(path != nullptr ? path : "/usr/bin");
  std::string directory;
  while (std::getline(directories, directory, ':')) {
    const std::string candidate = directory + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// The instructions callgrind counted for `argv` run in `dir` (its "summary"
// line), or -1 when the run did not end with status 0.
long long CountedInstructions(const std::string& valgrind, const std::vector<std::string>& argv,
                              const std::string& dir, const std::string& countFile) {
  std::vector<std::string> command = {valgrind, "--tool=callgrind",
                                      "--callgrind-out-file=" + countFile};
  command.insert(command.end(), argv.begin(), argv.end());
  const ChildProcess child =
      StartChild(command, EnvironmentWith({}), dir, [] { SendOutputTo("/dev/null"); });
  close(child.Out);
  close(child.Err);
  int status = 0;
  waitpid(child.Pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  std::istringstream lines(ReadFileBytes(countFile));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("summary: ", 0) == 0) return std::atoll(line.c_str() + 9);
  }
  return -1;
}

long FileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = ThisProgramDirectory();
  int records = 1000000;
  std::string visitlog = dir + "/visitlog";
  std::string keep;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 < argc && option == "--records") {
      records = std::atoi(argv[++i]);
    } else if (i + 1 < argc && option == "--program") {
      visitlog = argv[++i];
    } else if (i + 1 < argc && option == "--keep") {
      keep = argv[++i];
    } else {
      std::fprintf(stderr, "usage: run_instructions [--records N] [--program PATH] [--keep DIR]\n");
      return 2;
    }
  }
  const std::string floorProgram = dir + "/floor";
  const std::string valgrind = OnPath("valgrind");
  if (valgrind.empty()) {
    std::fprintf(stderr, "run_instructions: valgrind is not installed\n");
    return 1;
  }
  for (const std::string& p : {visitlog, floorProgram}) {
    if (access(p.c_str(), X_OK) != 0) {
      std::fprintf(stderr, "run_instructions: %s is missing\n", p.c_str());
      return 1;
    }
  }
  TempTree tree("visitlog-bench");
  const std::string countDir = keep.empty() ? tree.Path() : keep;
  if (!keep.empty()) MakeDirectories(keep);
  SampleBoard board = BuildSampleBoard(tree.Path(), SampleBoardSetup());
  WriteFileBytes(board.StorePath(), TodayStoreBytes(records));
  WriteFreshDoorSys(board, 1);
  const std::string display = board.DisplayDir(0) + "/TODAY.BBS";
  const long long program = CountedInstructions(valgrind, {visitlog, "TODAY", "-q"},
                                                board.NodeDir(1), countDir + "/program.out");
  const long displayBytes = FileSize(display);
  const long long floor =
      CountedInstructions(valgrind,
                          {floorProgram, board.StorePath(), tree.Join("FLOOR.OUT"),
                           std::to_string(displayBytes), std::to_string(CallerLineBytes(display))},
                          board.NodeDir(1), countDir + "/floor.out");
  if (program < 0 || floor < 0) {
    std::fprintf(stderr, "run_instructions: a counted run failed (program %lld, floor %lld)\n",
                 program, floor);
    return 1;
  }
  std::printf(
      "%d records: visitlog %lld instructions, floor %lld, ratio %.3f (display file %ld bytes)\n",
      records, program, floor, static_cast<double>(program) / static_cast<double>(floor),
      displayBytes);
  return 0;
}
