// run_bench: the cost of whole runs of the real program against the floor.
//
//   run_bench [--quick]
//
// For caller stores of 0, 100, 10,000 and 1,000,000 records of today it runs
// the visitlog binary in quiet mode with no terminal in node 1's work
// directory (a fresh DOOR.SYS each time, so the capture runs too) and, in
// the same round, the floor program (bench/floor.cc), which reads the same
// store and writes a file of the display file's size line by line. Time is
// the median wall time of the repetitions; memory is the peak resident size
// (wait4's ru_maxrss). Then: the empty store against a minimal program that
// opens the same files (bench/minimal_open.cc), and 64 nodes started at once.
// The programs are looked for beside this one.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "sample_board.h"
#include "temp_tree.h"

using namespace visitlog::tools;

namespace {

std::string BinaryDir() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  std::string path(buffer, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/'));
}

struct Measure {
  double Seconds = 0;
  long MaxRssKiB = 0;
  int Status = -1;
};

pid_t Start(const std::vector<std::string>& argv, const std::string& dir,
            const std::vector<std::string>& extraEnv) {
  pid_t pid = fork();
  if (pid == 0) {
    int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, 0);
    dup2(devNull, 1);
    dup2(devNull, 2);
    setsid();
    if (chdir(dir.c_str()) != 0) _exit(127);
    for (const std::string& e : extraEnv) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

Measure RunOnce(const std::vector<std::string>& argv, const std::string& dir) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = Start(argv, dir, {});
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Measure m;
  m.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  m.MaxRssKiB = usage.ru_maxrss;
  m.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return m;
}

Measure Summary(std::vector<Measure> runs) {
  std::sort(runs.begin(), runs.end(),
            [](const Measure& a, const Measure& b) { return a.Seconds < b.Seconds; });
  Measure m = runs[runs.size() / 2];
  for (const Measure& r : runs) {
    m.MaxRssKiB = std::max(m.MaxRssKiB, r.MaxRssKiB);
    if (r.Status != 0) m.Status = r.Status;
  }
  return m;
}

std::string TwoDigits(int v) {
  char text[3];
  std::snprintf(text, sizeof text, "%02d", v);
  return text;
}

// A DOOR.SYS whose caller logged off this minute, so the run records it.
void FreshDoorSys(const SampleBoard& board, int node) {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  SampleCaller caller;
  caller.Node = node;
  caller.Logon = TwoDigits(local.tm_hour) + ":00";
  caller.Logoff = TwoDigits(local.tm_hour) + ":" + TwoDigits(local.tm_min);
  WriteDoorSys(board, node, caller);
}

int32_t TodayKey() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return DayKeyOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// A store of today with `records` records, nodes 1 to 3 in turn.
std::string StoreOf(int records) {
  std::vector<SampleRecord> three(3);
  for (int i = 0; i < 3; ++i) {
    three[static_cast<size_t>(i)].Node = i + 1;
    three[static_cast<size_t>(i)].UserName = "Caller Number " + std::to_string(i);
  }
  std::string pattern = StoreBytes(TodayKey(), three);
  std::string bytes = StoreBytes(TodayKey(), {});
  bytes.reserve(12 + 77 * static_cast<size_t>(records));
  for (int k = 0; k < records; ++k) bytes.append(pattern, 12 + 77 * static_cast<size_t>(k % 3), 77);
  for (int i = 0; i < 4; ++i)
    bytes[8 + static_cast<size_t>(i)] = static_cast<char>((records >> (8 * i)) & 0xFF);
  return bytes;
}

long FileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

struct Row {
  int Records;
  Measure Program;
  Measure Floor;
  long DisplayBytes;
};

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const std::string dir = BinaryDir();
  const std::string visitlog = dir + "/visitlog";
  const std::string floorProgram = dir + "/floor";
  const std::string minimal = dir + "/minimal_open";
  for (const std::string& p : {visitlog, floorProgram, minimal}) {
    if (access(p.c_str(), X_OK) != 0) {
      std::fprintf(stderr, "run_bench: %s is missing\n", p.c_str());
      return 1;
    }
  }

  std::vector<int> sizes = {0, 100, 10000, 1000000};
  if (quick) sizes = {0, 100, 10000, 100000};
  std::vector<Row> rows;
  Measure emptyMinimal;
  for (int records : sizes) {
    TempTree tree("visitlog-bench");
    SampleBoard board = BuildSampleBoard(tree.Path(), SampleBoardSetup());
    WriteFileBytes(board.StorePath(), StoreOf(records));
    const std::string display = board.DisplayDir(0) + "/TODAY.BBS";
    const std::string floorOut = board.DisplayDir(0) + "/FLOOR.OUT";
    const int repetitions = records >= 1000000 ? 5 : records >= 10000 ? 9 : 21;
    std::vector<Measure> program, floorRuns, minimalRuns;
    long displayBytes = 0;
    for (int r = 0; r < repetitions; ++r) {
      FreshDoorSys(board, 1);
      program.push_back(RunOnce({visitlog, "TODAY", "-q"}, board.NodeDir(1)));
      displayBytes = FileSize(display);
      floorRuns.push_back(
          RunOnce({floorProgram, board.StorePath(), floorOut, std::to_string(displayBytes)},
                  board.NodeDir(1)));
      if (records == 0) minimalRuns.push_back(RunOnce({minimal, floorOut}, board.NodeDir(1)));
    }
    rows.push_back({records, Summary(program), Summary(floorRuns), displayBytes});
    if (records == 0) emptyMinimal = Summary(minimalRuns);
  }

  std::printf("%-10s %12s %10s %7s %12s %10s %12s\n", "records", "visitlog ms", "floor ms", "ratio",
              "visitlog KiB", "floor KiB", "display KiB");
  for (const Row& row : rows) {
    std::printf("%-10d %12.2f %10.2f %7.2f %12ld %10ld %12ld%s\n", row.Records,
                row.Program.Seconds * 1e3, row.Floor.Seconds * 1e3,
                row.Program.Seconds / row.Floor.Seconds, row.Program.MaxRssKiB, row.Floor.MaxRssKiB,
                row.DisplayBytes / 1024, row.Program.Status == 0 ? "" : "  (exit status not 0)");
  }
  const Row& mid = rows[2];
  const Row& big = rows.back();
  const double perRecord =
      (big.Program.Seconds - mid.Program.Seconds) / (big.Records - mid.Records);
  const double floorPerRecord =
      (big.Floor.Seconds - mid.Floor.Seconds) / (big.Records - mid.Records);
  std::printf("growth per record (%d to %d): visitlog %.3f us, floor %.3f us\n", mid.Records,
              big.Records, perRecord * 1e6, floorPerRecord * 1e6);
  const double memory = static_cast<double>(big.Program.MaxRssKiB) / rows[1].Program.MaxRssKiB;
  std::printf("peak memory %d records / 100 records: %.3f\n", big.Records, memory);
  const double bigRatio = big.Program.Seconds / big.Floor.Seconds;
  std::printf("empty store: visitlog %.2f ms, minimal program %.2f ms, ratio %.2f\n",
              rows[0].Program.Seconds * 1e3, emptyMinimal.Seconds * 1e3,
              rows[0].Program.Seconds / emptyMinimal.Seconds);

  // 64 nodes started at once on a store of 100 records, three rounds.
  {
    constexpr int kNodes = 64;
    TempTree tree("visitlog-bench");
    SampleBoardSetup setup;
    setup.Nodes = kNodes;
    SampleBoard board = BuildSampleBoard(tree.Path(), setup);
    WriteFileBytes(board.StorePath(), StoreOf(100));
    double best = 1e9;
    int expected = 100;
    int lost = 0;
    for (int round = 0; round < 3; ++round) {
      for (int node = 1; node <= kNodes; ++node) FreshDoorSys(board, node);
      auto start = std::chrono::steady_clock::now();
      std::vector<pid_t> pids;
      std::vector<std::string> env(kNodes);
      for (int node = 1; node <= kNodes; ++node) {
        pids.push_back(Start({visitlog, "TODAY", "-q"}, board.NodeDir(node),
                             {"WCNODEID=" + std::to_string(node)}));
      }
      for (pid_t pid : pids) waitpid(pid, nullptr, 0);
      best = std::min(
          best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      expected += kNodes;
      int32_t dayKey = 0, count = 0;
      ParseStoreRecords(ReadFileBytes(board.StorePath()), &dayKey, &count);
      lost += expected - count;
    }
    std::printf("64 nodes at once: %.1f ms for 64 runs, %.0f runs/s; callers lost: %d\n",
                best * 1e3, kNodes / best, lost);
  }
  std::printf(
      "targets: %d records within 1.5x floor: %s (%.2f); memory flat within 10%%: %s; "
      "empty store within 2x minimal: %s\n",
      big.Records, bigRatio <= 1.5 ? "met" : "MISSED", bigRatio,
      memory <= 1.10 && memory >= 0.90 ? "met" : "MISSED",
      rows[0].Program.Seconds <= 2 * emptyMinimal.Seconds ? "met" : "MISSED");
  return 0;
}
