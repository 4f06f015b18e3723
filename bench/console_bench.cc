// console_bench: whole runs on large caller stores in normal mode (the
// opening screen, the progress bar and the value rows) against the same runs
// in quiet mode (the propeller line), each in a pseudo-terminal of 80 x 25
// whose output is drained and counted; then the allocations of both modes,
// and how soon ESC ends a long run.
//
//   console_bench [--quick]
//
// Stores of 100,000 and 1,000,000 records (--quick: 10,000 and 100,000);
// the two modes run in turn, and the figures are medians. Allocations are
// counted by preloading libcount_allocations.so (bench/preload/) into the
// program, at a tenth of the smallest size and at the largest: a count that
// stays the same (within a couple) shows that no record allocates. ESC is
// typed 0.2 s into the listing of a store of 4,000,000 records; the time
// from the key to the program's end is printed, and whether the run was
// halted or was over before its first ESC check (made once a second), and
// again with the program's clock at ten times the speed (faketime), so that
// the check falls in the middle of the listing. The programs are looked for
// beside this one.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "program_command.h"
#include "sample_board.h"
#include "store_image.h"
#include "temp_tree.h"

namespace {

using visitlog::tools::SampleRecord;
using Clock = std::chrono::steady_clock;

struct Outcome {
  double Seconds = 0;
  size_t Bytes = 0;
  double EscToEnd = -1;  // seconds from the ESC key to the end, when one was typed
  bool Halted = false;   // "Execution halted..." was shown
};

double Since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs the program in a new pseudo-terminal of 80 x 25. With `escAfter` >= 0,
// ESC is typed that many seconds after the opening screen's "Reading" row
// has come out.
Outcome RunInTerminal(const std::string& program, const std::string& dir,
                      const std::vector<std::string>& arguments,
                      const std::map<std::string, std::optional<std::string>>& extraEnv,
                      double escAfter = -1) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    std::perror("pseudo-terminal");
    std::exit(1);
  }
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  std::string slaveName = ptsname(master);
  auto start = Clock::now();
  std::map<std::string, std::optional<std::string>> environment = extraEnv;
  environment.try_emplace("WCNODEID", "1");
  environment.try_emplace("TERM", "xterm-256color");
  environment.try_emplace("NO_COLOR", std::nullopt);
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const visitlog::tools::ChildProcess child =
      visitlog::tools::StartChild(argv, visitlog::tools::EnvironmentWith(environment), dir, [&] {
        // The child has a session of its own by now: the terminal becomes its
        // controlling terminal, and its standard input, output and error.
        const int slave = open(slaveName.c_str(), O_RDWR);
        ioctl(slave, TIOCSWINSZ, &size);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        close(master);
      });
  close(child.Out);
  close(child.Err);
  Outcome outcome;
  std::string seen;  // what came out, kept only while it is looked at
  bool screenShown = false;
  Clock::time_point shownAt{}, escAt{};
  bool escTyped = false;
  char buffer[65536];
  while (true) {
    pollfd p{master, POLLIN, 0};
    int timeout = 100;
    if (escAfter >= 0 && screenShown && !escTyped) {
      const double left = escAfter - Since(shownAt);
      if (left <= 0) {
        const char esc = 27;
        if (write(master, &esc, 1) == 1) {
          escTyped = true;
          escAt = Clock::now();
        }
        continue;
      }
      timeout = static_cast<int>(left * 1000) + 1;
    }
    if (poll(&p, 1, timeout) == 0) continue;
    ssize_t n = read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // EIO once the child and its terminal are gone
    outcome.Bytes += static_cast<size_t>(n);
    if (escAfter >= 0) {
      seen.append(buffer, static_cast<size_t>(n));
      if (!screenShown && seen.find("Reading") != std::string::npos) {
        screenShown = true;
        shownAt = Clock::now();
      }
      if (seen.find("Execution halted") != std::string::npos) outcome.Halted = true;
      if (seen.size() > 4096) seen.erase(0, seen.size() - 64);
    }
  }
  int status = 0;
  waitpid(child.Pid, &status, 0);
  outcome.Seconds = Since(start);
  if (escTyped) outcome.EscToEnd = std::chrono::duration<double>(Clock::now() - escAt).count();
  close(master);
  return outcome;
}

// A store of today with `records` records: a block of 1,000 distinct callers
// on nodes 1 to 3, repeated.
std::string StoreOf(int records) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const int32_t dayKey =
      visitlog::tools::DayKeyOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  constexpr int kBlock = 1000;
  std::vector<SampleRecord> block(kBlock);
  for (int i = 0; i < kBlock; ++i) {
    SampleRecord& r = block[static_cast<size_t>(i)];
    r.Node = 1 + i % 3;
    r.UserName = "CALLER NUMBER " + std::to_string(i);
    r.LogonTime = 100 * (i % 23) + i % 59;
    r.LogoffTime = r.LogonTime + 1;
    r.CallCount = 2 + i % 500;
  }
  const std::string blockBytes = visitlog::tools::StoreBytes(dayKey, block);
  std::string bytes = blockBytes.substr(0, 12);
  bytes.reserve(12 + 77 * static_cast<size_t>(records));
  for (int k = 0; k < records; k += kBlock) {
    bytes.append(blockBytes, 12, 77 * static_cast<size_t>(std::min(kBlock, records - k)));
  }
  for (int i = 0; i < 4; ++i)
    bytes[8 + static_cast<size_t>(i)] = static_cast<char>((records >> (8 * i)) & 0xFF);
  return bytes;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

long CountOf(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return -1;
  long count = -1;
  if (std::fscanf(file, "%ld", &count) != 1) count = -1;
  std::fclose(file);
  return count;
}

const char* Verdict(bool met) {
  return met ? "met" : "MISSED";
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const std::string dir = visitlog::tools::ThisProgramDirectory();
  const std::string program = dir + "/visitlog";
  const std::string counter = dir + "/libcount_allocations.so";
  visitlog::tools::TempTree tree("console-bench");
  visitlog::tools::SampleBoard board =
      visitlog::tools::BuildSampleBoard(tree.Path(), visitlog::tools::SampleBoardSetup{});
  const std::string nodeDir = board.NodeDir(1);
  // No DOOR.SYS: nobody is added, so every run lists the same store.
  std::remove((nodeDir + "/DOOR.SYS").c_str());

  const std::vector<int> sizes =
      quick ? std::vector<int>{10000, 100000} : std::vector<int>{100000, 1000000};
  bool ratiosMet = true;
  std::printf("normal mode (screen) against quiet mode, in an 80 x 25 pseudo-terminal\n");
  std::printf("%-10s %10s %10s %7s %14s %14s\n", "records", "normal ms", "quiet ms", "ratio",
              "normal bytes", "quiet bytes");
  for (int records : sizes) {
    visitlog::tools::WriteFileBytes(board.StorePath(), StoreOf(records));
    const int runs = records >= 1000000 ? 7 : 11;
    std::vector<double> normal, quiet, ratios;
    size_t normalBytes = 0, quietBytes = 0;
    for (int run = 0; run < runs; ++run) {
      Outcome n = RunInTerminal(program, nodeDir, {"BENCH"}, {});
      Outcome q = RunInTerminal(program, nodeDir, {"BENCH", "-q"}, {});
      normal.push_back(n.Seconds);
      quiet.push_back(q.Seconds);
      ratios.push_back(n.Seconds / q.Seconds);
      normalBytes = n.Bytes;
      quietBytes = q.Bytes;
    }
    const double ratio = Median(ratios);
    ratiosMet = ratiosMet && ratio <= 1.15;
    std::printf("%-10d %10.2f %10.2f %7.2f %14zu %14zu\n", records, Median(normal) * 1e3,
                Median(quiet) * 1e3, ratio, normalBytes, quietBytes);
  }

  bool allocationsMet = access(counter.c_str(), R_OK) == 0;
  if (allocationsMet) {
    const std::string countFile = tree.Join("allocations.txt");
    std::printf(
        "heap allocations of a whole run (malloc, calloc and realloc, which C++ allocations end "
        "in, counted by a preloaded library)\n");
    std::printf("%-10s %12s %12s\n", "records", "normal", "quiet");
    std::vector<long> normalCounts, quietCounts;
    for (int records : {sizes.front() / 10, sizes.back()}) {
      visitlog::tools::WriteFileBytes(board.StorePath(), StoreOf(records));
      const std::map<std::string, std::optional<std::string>> env = {
          {"LD_PRELOAD", counter}, {"COUNT_ALLOCATIONS_FILE", countFile}};
      RunInTerminal(program, nodeDir, {"BENCH"}, env);
      normalCounts.push_back(CountOf(countFile));
      RunInTerminal(program, nodeDir, {"BENCH", "-q"}, env);
      quietCounts.push_back(CountOf(countFile));
      std::printf("%-10d %12ld %12ld\n", records, normalCounts.back(), quietCounts.back());
    }
    // A text whose length follows a figure (a count of calls) may need the
    // heap at one size and not at the other: a difference of a few
    // allocations is no allocation per record.
    const long normalMore = normalCounts.back() - normalCounts.front();
    const long quietMore = quietCounts.back() - quietCounts.front();
    std::printf("allocations added by %d more records: normal %ld, quiet %ld\n",
                sizes.back() - sizes.front() / 10, normalMore, quietMore);
    allocationsMet =
        normalCounts.front() > 0 && quietCounts.front() > 0 && normalMore <= 2 && quietMore <= 2;
  } else {
    std::printf("allocations: %s is missing, not counted\n", counter.c_str());
  }

  const int escRecords = 4000000;
  visitlog::tools::WriteFileBytes(board.StorePath(), StoreOf(escRecords));
  const double escAfter = 0.2;
  Outcome esc = RunInTerminal(program, nodeDir, {"BENCH"}, {}, escAfter);
  if (esc.EscToEnd < 0) {
    std::printf("ESC %.2f s into the listing of %d records: the run had ended before the key\n",
                escAfter, escRecords);
  } else {
    std::printf(
        "ESC %.2f s into the listing of %d records: the run ended %.3f s after the key, "
        "%.3f s after its start, %s\n",
        escAfter, escRecords, esc.EscToEnd, esc.Seconds,
        esc.Halted ? "with \"Execution halted...\""
                   : "normally: it was over before its first ESC check, a second after "
                     "it started");
  }

  // The same with the program's clock at ten times the speed (faketime's
  // library preloaded): its once-a-second ESC check comes every 0.1 s, so
  // the key is taken in the middle of the listing, with the clock read only
  // once every few hundred records.
  bool fastEscMet = true;
  const std::string faketime = visitlog::tools::FaketimeLibraryPath();
  if (!faketime.empty()) {
    Outcome fast = RunInTerminal(program, nodeDir, {"BENCH"},
                                 {{"LD_PRELOAD", faketime}, {"FAKETIME", "+0 x10"}}, escAfter);
    std::printf(
        "the same with the program's clock at ten times the speed (an ESC check every "
        "0.1 s): the run ended %.3f s after the key, %.3f s after its start, %s\n",
        fast.EscToEnd, fast.Seconds, fast.Halted ? "with \"Execution halted...\"" : "normally");
    fastEscMet = fast.Halted && fast.EscToEnd >= 0 && fast.EscToEnd <= 1.0;
  }

  std::printf(
      "targets: normal within 1.15x quiet: %s; no allocation per record: %s; ESC ends "
      "the run within 1 s: %s\n",
      Verdict(ratiosMet), Verdict(allocationsMet),
      Verdict(esc.EscToEnd >= 0 && esc.EscToEnd <= 1.0 && fastEscMet));
  return 0;
}
