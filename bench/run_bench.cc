// run_bench: the cost of whole runs of the real program against the floor.
//
//   run_bench [--quick]
//
// For caller stores of 0, 100, 10,000, 100,000, 1,000,000 and 4,000,000
// records of today it runs the visitlog binary in quiet mode with no terminal
// in node 1's work directory (a fresh DOOR.SYS each time, so the capture runs
// too) and, interleaved with it, the floor program (bench/floor.cc), which
// reads the same store and writes a file of the display file's size with as
// many bytes per line as the display file's caller lines. Time is the median
// wall time of the repetitions, and the ratio the median of the two
// programs' ratios round by round (a slow moment of the machine counts for
// both); memory is the peak resident size (wait4's ru_maxrss). Each round
// also runs the physical floor (bench/physical_floor.cc), which only reads the
// store and writes the display file's size in 1 MiB calls, with no work per
// record: the "x phys" column is the program's ratio to it. Then: the
// empty store against two minimal programs: one that only opens the same
// files once each and writes two bytes (bench/minimal_open.cc), and one that
// does the file work every correct run must do, the same opens, locks, reads
// and bytes written (bench/minimal_run.cc; the target applies to this one);
// a new day's run on a million records of yesterday against the quiet run
// of as many of today; and 256 runs started at once on a store of 10,000
// records. The programs are looked for beside this one.
// --quick stops at 100,000 records (the new day's run too) and starts 64
// runs at once.
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench_board.h"
#include "child_process.h"
#include "program_command.h"
#include "sample_board.h"
#include "temp_tree.h"

using namespace visitlog::tools;

namespace {

struct Measure {
  double Seconds = 0;
  long MaxRssKiB = 0;
  int Status = -1;
};

// Starts argv[0] in `dir`; its output goes to `output` (none when empty).
pid_t Start(const std::vector<std::string>& argv, const std::string& dir,
            const std::map<std::string, std::optional<std::string>>& extraEnv,
            const std::string& output = "") {
  const std::string target = output.empty() ? "/dev/null" : output;
  const ChildProcess child =
      StartChild(argv, EnvironmentWith(extraEnv), dir, [&] { SendOutputTo(target.c_str()); });
  close(child.Out);
  close(child.Err);
  return child.Pid;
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

long FileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

struct Row {
  int Records;
  Measure Program;
  Measure Floor;
  Measure Physical;
  long DisplayBytes;
  double Ratio;          // the median of the ratios of runs in the same round
  double PhysicalRatio;  // the same against the physical floor
};

double MedianRatio(const std::vector<Measure>& a, const std::vector<Measure>& b) {
  std::vector<double> ratios;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    ratios.push_back(a[i].Seconds / b[i].Seconds);
  std::sort(ratios.begin(), ratios.end());
  return ratios[ratios.size() / 2];
}

int Repetitions(int records) {
  if (records >= 4000000) return 5;
  if (records >= 1000000) return 9;
  if (records >= 100000) return 7;
  if (records >= 10000) return 9;
  return 21;
}

const char* Verdict(bool met) {
  return met ? "met" : "MISSED";
}

// `nodes` runs started at once, one per node, on a store of `records`;
// prints the wall time of the whole, the callers lost and the reports seen.
void RunsAtOnce(const std::string& visitlog, int nodes, int records) {
  TempTree tree("visitlog-bench");
  SampleBoardSetup setup;
  setup.Nodes = nodes;
  SampleBoard board = BuildSampleBoard(tree.Path(), setup);
  WriteFileBytes(board.StorePath(), TodayStoreBytes(records));
  std::vector<double> walls;
  int expected = records;
  int lost = 0;
  int reports = 0;
  int failedRuns = 0;
  constexpr int kRounds = 3;
  for (int round = 0; round < kRounds; ++round) {
    // Each round's callers are other calls than the round's before (the
    // same DOOR.SYS again within the minute is the same call, which a run
    // rightly does not record twice), so every run of a round adds one.
    const std::string caller = "ROUND " + std::to_string(round + 1) + " CALLER";
    for (int node = 1; node <= nodes; ++node) WriteFreshDoorSys(board, node, caller);
    auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> pids;
    for (int node = 1; node <= nodes; ++node) {
      pids.push_back(Start({visitlog, "TODAY", "-q"}, board.NodeDir(node),
                           {{"WCNODEID", std::to_string(node)}}, board.NodeDir(node) + "/RUN.OUT"));
    }
    for (pid_t pid : pids) {
      int status = 0;
      waitpid(pid, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failedRuns;
    }
    walls.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    expected += nodes;
    int32_t dayKey = 0, count = 0;
    ParseStoreRecords(ReadFileBytes(board.StorePath()), &dayKey, &count);
    lost += expected - count;
    // A report is the only console output with these marks.
    for (int node = 1; node <= nodes; ++node) {
      std::string out = ReadFileBytes(board.NodeDir(node) + "/RUN.OUT");
      if (out.find(">> Line") != std::string::npos || out.find("ERROR") != std::string::npos) {
        ++reports;
      }
    }
  }
  std::sort(walls.begin(), walls.end());
  std::printf(
      "%d runs at once on %d records: median %.1f ms wall for all %d (of %d rounds), %.0f runs/s; "
      "callers lost: %d, reports: %d, runs not ending normally: %d\n",
      nodes, records, walls[walls.size() / 2] * 1e3, nodes, kRounds,
      nodes / walls[walls.size() / 2], lost, reports, failedRuns);
  std::printf("target: %d runs at once all complete, none lost, no report: %s\n", nodes,
              Verdict(lost == 0 && reports == 0 && failedRuns == 0));
}

// A new day's run: node 1's run on a store of yesterday's `records`, no
// two alike, which keeps them in the day archive (made afresh each time)
// before the store starts for today; interleaved with it the quiet run of
// the same size, a store of today. Prints both and their ratios.
void NewDayRun(const std::string& visitlog, int records) {
  TempTree tree("visitlog-bench");
  SampleBoard board = BuildSampleBoard(tree.Path(), SampleBoardSetup());
  const std::string archive = board.DataDir + "/ARCHIVE";
  std::vector<Measure> newDay, quiet;
  for (int r = 0; r < 5; ++r) {
    std::filesystem::remove_all(archive);
    WriteFileBytes(board.StorePath(), YesterdayStoreBytes(records));
    WriteFreshDoorSys(board, 1);
    newDay.push_back(RunOnce({visitlog, "TODAY", "-q"}, board.NodeDir(1)));
    WriteFileBytes(board.StorePath(), TodayStoreBytes(records));
    WriteFreshDoorSys(board, 1);
    quiet.push_back(RunOnce({visitlog, "TODAY", "-q"}, board.NodeDir(1)));
  }
  const Measure kept = Summary(newDay);
  const Measure plain = Summary(quiet);
  std::printf(
      "new day on %d records of yesterday (each kept in the archive): visitlog %.2f ms, %ld KiB; "
      "quiet run of today's %d records %.2f ms, %ld KiB; ratio time %.2f, memory %.2f%s\n",
      records, kept.Seconds * 1e3, kept.MaxRssKiB, records, plain.Seconds * 1e3, plain.MaxRssKiB,
      MedianRatio(newDay, quiet), static_cast<double>(kept.MaxRssKiB) / plain.MaxRssKiB,
      kept.Status == 0 && plain.Status == 0 ? "" : "  (exit status not 0)");
}

}  // namespace

int main(int argc, char** argv) {
  // A forked child's peak resident size counts this process's pages from
  // before it started the program: large buffers here (the stores) are
  // mapped and unmapped on their own, never kept in the heap, so they never
  // count in a measured run.
  mallopt(M_MMAP_THRESHOLD, 64 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const std::string dir = ThisProgramDirectory();
  const std::string visitlog = dir + "/visitlog";
  const std::string floorProgram = dir + "/floor";
  const std::string physicalFloor = dir + "/physical_floor";
  const std::string minimal = dir + "/minimal_open";
  const std::string minimalRun = dir + "/minimal_run";
  for (const std::string& p : {visitlog, floorProgram, physicalFloor, minimal, minimalRun}) {
    if (access(p.c_str(), X_OK) != 0) {
      std::fprintf(stderr, "run_bench: %s is missing\n", p.c_str());
      return 1;
    }
  }

  std::vector<int> sizes = {0, 100, 10000, 100000, 1000000, 4000000};
  if (quick) sizes = {0, 100, 10000, 100000};
  std::vector<Row> rows;
  Measure emptyMinimal, emptyMinimalRun;
  double emptyRatio = 0, emptyRunRatio = 0;
  for (int records : sizes) {
    TempTree tree("visitlog-bench");
    SampleBoard board = BuildSampleBoard(tree.Path(), SampleBoardSetup());
    WriteFileBytes(board.StorePath(), TodayStoreBytes(records));
    const std::string display = board.DisplayDir(0) + "/TODAY.BBS";
    const std::string floorOut = board.DisplayDir(0) + "/FLOOR.OUT";
    std::vector<Measure> program, floorRuns, physicalRuns, minimalRuns, minimalRunRuns;
    // The second minimal program works on a copy of the store, made before
    // it starts, so the program's own store is left as the program wrote it.
    const std::string minimalStore = board.StorePath() + ".MINIMAL";
    const std::string minimalStoreFromNode = "../../DATA/VISITLOG.DAT.MINIMAL";
    long displayBytes = 0;
    for (int r = 0; r < Repetitions(records); ++r) {
      WriteFreshDoorSys(board, 1);
      program.push_back(RunOnce({visitlog, "TODAY", "-q"}, board.NodeDir(1)));
      displayBytes = FileSize(display);
      floorRuns.push_back(
          RunOnce({floorProgram, board.StorePath(), floorOut, std::to_string(displayBytes),
                   std::to_string(CallerLineBytes(display))},
                  board.NodeDir(1)));
      physicalRuns.push_back(
          RunOnce({physicalFloor, board.StorePath(), floorOut, std::to_string(displayBytes)},
                  board.NodeDir(1)));
      if (records == 0) {
        minimalRuns.push_back(RunOnce({minimal, floorOut}, board.NodeDir(1)));
        WriteFileBytes(minimalStore, ReadFileBytes(board.StorePath()));
        minimalRunRuns.push_back(
            RunOnce({minimalRun, minimalStoreFromNode, floorOut, std::to_string(displayBytes),
                     std::to_string(CallerLineBytes(display))},
                    board.NodeDir(1)));
      }
    }
    rows.push_back({records, Summary(program), Summary(floorRuns), Summary(physicalRuns),
                    displayBytes, MedianRatio(program, floorRuns),
                    MedianRatio(program, physicalRuns)});
    if (records == 0) {
      emptyMinimal = Summary(minimalRuns);
      emptyRatio = MedianRatio(program, minimalRuns);
      emptyMinimalRun = Summary(minimalRunRuns);
      emptyRunRatio = MedianRatio(program, minimalRunRuns);
    }
  }

  std::printf("%-10s %12s %10s %7s %9s %7s %12s %10s %12s\n", "records", "visitlog ms", "floor ms",
              "ratio", "phys ms", "x phys", "visitlog KiB", "floor KiB", "display KiB");
  for (const Row& row : rows) {
    std::printf("%-10d %12.2f %10.2f %7.2f %9.2f %7.2f %12ld %10ld %12ld%s\n", row.Records,
                row.Program.Seconds * 1e3, row.Floor.Seconds * 1e3, row.Ratio,
                row.Physical.Seconds * 1e3, row.PhysicalRatio, row.Program.MaxRssKiB,
                row.Floor.MaxRssKiB, row.DisplayBytes / 1024,
                row.Program.Status == 0 && row.Physical.Status == 0 ? "" : "  (exit status not 0)");
  }
  // Growth per record between neighbouring sizes from 10,000 records on: the
  // fixed cost of a run cancels, and a linear cost gives the same figure in
  // every step. The system's own cost per byte grows too once the files no
  // longer fit its cache well (the floor shows it), so linearity is judged
  // on the program's growth over the floor's in the same step.
  double slowest = 0, fastest = 1e9;
  for (size_t i = 3; i < rows.size(); ++i) {
    const Row& a = rows[i - 1];
    const Row& b = rows[i];
    const double perRecord = (b.Program.Seconds - a.Program.Seconds) / (b.Records - a.Records);
    const double floorPerRecord = (b.Floor.Seconds - a.Floor.Seconds) / (b.Records - a.Records);
    const double relative = perRecord / floorPerRecord;
    std::printf("growth per record (%d to %d): visitlog %.3f us, floor %.3f us, ratio %.2f\n",
                a.Records, b.Records, perRecord * 1e6, floorPerRecord * 1e6, relative);
    slowest = std::max(slowest, relative);
    fastest = std::min(fastest, relative);
  }
  const Row& big = rows.back();
  const double memory = static_cast<double>(big.Program.MaxRssKiB) / rows[1].Program.MaxRssKiB;
  std::printf("peak memory %d records / 100 records: %.3f\n", big.Records, memory);
  std::printf("empty store: visitlog %.2f ms, minimal program %.2f ms, ratio %.2f\n",
              rows[0].Program.Seconds * 1e3, emptyMinimal.Seconds * 1e3, emptyRatio);
  std::printf(
      "empty store: visitlog %.2f ms, minimal run (the same opens, locks, reads and bytes "
      "written; no path resolution, no look before opening) %.2f ms, ratio %.2f%s\n",
      rows[0].Program.Seconds * 1e3, emptyMinimalRun.Seconds * 1e3, emptyRunRatio,
      emptyMinimalRun.Status == 0 ? "" : "  (minimal run failed)");

  // The ratio target is for a million records (the largest size with --quick).
  const Row& million = quick ? rows.back() : rows[4];
  const double millionRatio = million.Ratio;
  std::printf(
      "%d records: visitlog %.2fx the physical floor (the store read and the display file's "
      "bytes written in 1 MiB calls, no work per record)\n",
      million.Records, million.PhysicalRatio);
  std::printf(
      "targets: %d records within 1.10x floor: %s (%.2f); growth per record over the floor's "
      "within 25%% from 10,000 to %d records: %s (%.2f); memory flat within 10%%: %s; empty "
      "store within 1.10x minimal run: %s (%.2f)\n",
      million.Records, Verdict(millionRatio <= 1.10), millionRatio, big.Records,
      Verdict(slowest <= 1.25 * fastest), slowest / fastest,
      Verdict(memory <= 1.10 && memory >= 0.90), Verdict(emptyRunRatio <= 1.10), emptyRunRatio);

  NewDayRun(visitlog, quick ? 100000 : 1000000);
  RunsAtOnce(visitlog, quick ? 64 : 256, 10000);
  return 0;
}
