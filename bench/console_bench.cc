// console_bench: a whole run on a large caller store in normal mode (the
// opening screen, the progress bar and the value rows, on a terminal) against
// the same run in quiet mode (the propeller line), each in a pseudo-terminal
// of 80 x 25 whose output is drained and counted. Prints the times, the bytes
// each run sent to the terminal and the ratio of the times.
//
//   console_bench [records] [runs]       (defaults: 50000 records, 5 runs)
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "sample_board.h"
#include "temp_tree.h"

namespace {

using visitlog::tools::SampleRecord;

struct Outcome {
  double Seconds = 0;
  size_t Bytes = 0;
};

std::string ProgramPath() {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "visitlog";
  std::string path(self, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1) + "visitlog";
}

Outcome RunInTerminal(const std::string& program, const std::string& dir,
                      const std::vector<std::string>& arguments) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::perror("pseudo-terminal");
    std::exit(1);
  }
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  std::string slaveName = ptsname(master);
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    setsid();
    int slave = open(slaveName.c_str(), O_RDWR);
    ioctl(slave, TIOCSWINSZ, &size);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    close(master);
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("WCNODEID", "1", 1);
    setenv("TERM", "xterm-256color", 1);
    unsetenv("NO_COLOR");
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  Outcome outcome;
  char buffer[65536];
  while (true) {
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the child and its terminal are gone
    outcome.Bytes += static_cast<size_t>(n);
  }
  int status = 0;
  waitpid(child, &status, 0);
  outcome.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  close(master);
  return outcome;
}

}  // namespace

int main(int argc, char** argv) {
  int records = argc > 1 ? std::atoi(argv[1]) : 50000;
  int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  visitlog::tools::TempTree tree("console-bench");
  visitlog::tools::SampleBoard board =
      visitlog::tools::BuildSampleBoard(tree.Path(), visitlog::tools::SampleBoardSetup{});
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  int32_t dayKey = visitlog::tools::DayKeyOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  std::vector<SampleRecord> store(static_cast<size_t>(records));
  for (int i = 0; i < records; ++i) {
    SampleRecord& r = store[static_cast<size_t>(i)];
    r.Node = 1 + i % 3;
    r.UserName = "CALLER NUMBER " + std::to_string(i);
    r.LogonTime = 100 * (i % 23) + i % 60;
    r.LogoffTime = r.LogonTime + 1;
    r.CallCount = 2 + i % 500;
  }
  std::string storeBytes = visitlog::tools::StoreBytes(dayKey, store);
  std::string program = ProgramPath();

  auto best = [&](const std::vector<std::string>& arguments) {
    Outcome fastest{1e9, 0};
    for (int run = 0; run < runs; ++run) {
      // The same store every time (no DOOR.SYS: nobody is added).
      visitlog::tools::WriteFileBytes(board.StorePath(), storeBytes);
      Outcome o = RunInTerminal(program, board.NodeDir(1), arguments);
      if (o.Seconds < fastest.Seconds) fastest = o;
    }
    return fastest;
  };
  Outcome normal = best({"BENCH"});
  Outcome quiet = best({"BENCH", "-q"});
  std::printf("records %d, best of %d runs each, in an 80 x 25 pseudo-terminal\n", records, runs);
  std::printf("normal mode: %.3f s, %zu bytes to the terminal\n", normal.Seconds, normal.Bytes);
  std::printf("quiet mode:  %.3f s, %zu bytes to the terminal\n", quiet.Seconds, quiet.Bytes);
  std::printf("normal / quiet: %.2f\n", quiet.Seconds > 0 ? normal.Seconds / quiet.Seconds : 0.0);
  return 0;
}
