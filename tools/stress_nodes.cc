// stress_nodes: many nodes of one board finishing their calls at the same
// moment. Builds a sample board with N node directories, gives each node its
// own DOOR.SYS (a distinct caller, logged off now), starts N real visitlog
// runs at once (-q, no terminal), waits for them, and checks the caller
// store: N records more, the count in the header, every caller once, and no
// run ended in a report. Prints the counts and the wall time; exits 1 on any
// loss.
//
//   stress_nodes --nodes N [--rounds R] [--kill-some] [--keep DIR]
//                [--visitlog CMD] [--second-program CMD [--second-nodes K]]
//                [--no-store] [--day-change] [--readers K]
//
// --second-program runs K of the nodes (half by default, spread among the
// others) with a second program command, such as the Windows build under
// Wine ("/usr/lib/wine/wine64 build-win64/visitlog.exe"), so nodes of two
// kinds share one store; kills and reports are told per kind. --no-store
// removes the caller store before every round, so each round starts without
// one.
//
// --day-change runs every round through faketime: the first half of the
// rounds at 23:59 on 22 December 2026, the rest at 00:00 on the 23rd, so the
// first round of the new day starts the store afresh. --readers K reads the
// display file from K threads while the runs rewrite it (as the board shows
// it to callers), and checks that every read is a piece of a display file
// and that the file is whole after each round. Without --kill-some the store
// must hold exactly the whole records its header counts; with it, a quarter
// of each kind's runs are killed at moments spread over that kind's time
// (native runs: 20 ms and 0.3 ms a node; runs under Wine: the previous
// round's wall time).
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "node_runs.h"
#include "program_command.h"
#include "sample_board.h"
#include "store_image.h"
#include "temp_tree.h"

namespace {

using namespace visitlog::tools;

const char kUsage[] =
    "usage: stress_nodes --nodes N [--rounds R] [--kill-some] [--keep DIR] [--visitlog CMD]\n"
    "                    [--second-program CMD [--second-nodes K]] [--no-store]\n"
    "                    [--day-change] [--readers K]\n";

struct Options {
  int Nodes = 0;
  int Rounds = 1;
  bool KillSome = false;
  std::string Keep;
  std::string Visitlog;
  std::string SecondProgram;
  int SecondNodes = -1;  // -1: half of the nodes
  bool NoStore = false;
  bool DayChange = false;
  int Readers = 0;
};

bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    std::string text;
    if (a == "--nodes" && value(&text)) {
      options->Nodes = std::atoi(text.c_str());
    } else if (a == "--rounds" && value(&text)) {
      options->Rounds = std::atoi(text.c_str());
    } else if (a == "--kill-some") {
      options->KillSome = true;
    } else if (a == "--keep") {
      if (!value(&options->Keep)) return false;
    } else if (a == "--visitlog") {
      if (!value(&options->Visitlog)) return false;
    } else if (a == "--second-program") {
      if (!value(&options->SecondProgram)) return false;
    } else if (a == "--second-nodes" && value(&text)) {
      options->SecondNodes = std::atoi(text.c_str());
    } else if (a == "--no-store") {
      options->NoStore = true;
    } else if (a == "--day-change") {
      options->DayChange = true;
    } else if (a == "--readers" && value(&text)) {
      options->Readers = std::atoi(text.c_str());
    } else {
      return false;
    }
  }
  if (options->SecondNodes < 0) {
    options->SecondNodes = options->SecondProgram.empty() ? 0 : options->Nodes / 2;
  }
  return options->Nodes >= 1 && options->Nodes <= 9999 && options->Rounds >= 1 &&
         options->Readers >= 0 && options->Readers <= 64 &&
         options->SecondNodes <= options->Nodes &&
         (options->SecondNodes == 0 || !options->SecondProgram.empty());
}

std::string HhMm(const std::tm& t) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", t.tm_hour, t.tm_min);
  return text;
}

// The board keeps names in capitals; the store has them cleaned and padded.
std::string BoardName(int round, int node) {
  return "CALLER R" + std::to_string(round) + " N" + std::to_string(node);
}
std::string StoredName(int round, int node) {
  std::string name = "Caller R" + std::to_string(round) + " N" + std::to_string(node);
  name.resize(25, ' ');
  return name;
}

// Readers of the display file while the runs rewrite it. A read sees the
// file as far as a run has written it: empty, or the start of a display
// file, which always begins with the title line's colour code.
struct DisplayReaders {
  std::atomic<bool> Stop{false};
  std::atomic<long> Reads{0};
  std::atomic<long> Bad{0};
  std::vector<std::thread> Threads;

  void Start(int count, const std::string& path) {
    Stop = false;
    for (int i = 0; i < count; ++i) {
      Threads.emplace_back([this, path] {
        while (!Stop) {
          std::ifstream in(path, std::ios::binary);
          if (!in) continue;  // between the removal and the new file
          std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
          ++Reads;
          if (!bytes.empty() && bytes[0] != '@') ++Bad;
        }
      });
    }
  }
  void Finish() {
    Stop = true;
    for (std::thread& t : Threads) t.join();
    Threads.clear();
  }
};

// How many of `names` the display file lists (each name's first 20
// characters, as the name column shows them), and whether its footer counts
// `count` calls.
struct DisplayListing {
  int Listed = 0;
  bool FooterCounts = false;
};

DisplayListing ListingOf(const std::string& path, const std::map<std::string, int>& names,
                         int32_t count) {
  const std::string bytes = ReadFileBytes(path);
  DisplayListing listing;
  for (const auto& entry : names) {
    if (bytes.find(entry.first.substr(0, 20)) != std::string::npos) ++listing.Listed;
  }
  const std::string footer =
      " " + std::to_string(count) + (count == 1 ? " call recorded" : " calls recorded");
  listing.FooterCounts = count > 0 && bytes.find(footer) != std::string::npos;
  return listing;
}

// A display file that a completed run closed ends with the footer's codes.
bool DisplayWhole(const std::string& path) {
  std::string bytes = ReadFileBytes(path);
  const std::string footer = "@PAUSE@@CLS@\r\n";
  return bytes.size() > footer.size() && bytes[0] == '@' &&
         bytes.compare(bytes.size() - footer.size(), footer.size(), footer) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (options.Visitlog.empty()) options.Visitlog = ThisProgramDirectory() + "/visitlog";
  // The program commands of the two kinds. Node n is of the second kind
  // when it takes one of the SecondNodes spread evenly over the nodes.
  const ProgramCommand programs[2] = {ParseProgramCommand(options.Visitlog),
                                      ParseProgramCommand(options.SecondProgram)};
  auto kindOf = [&](int node) {
    return (node - 1) * options.SecondNodes / options.Nodes !=
                   node * options.SecondNodes / options.Nodes
               ? 1
               : 0;
  };
  for (int kind = 0; kind < (options.SecondNodes > 0 ? 2 : 1); ++kind) {
    const std::string missing = MissingProgramFile(programs[kind]);
    if (missing.empty() && !StartWineServices(programs[kind])) {
      std::fprintf(stderr, "stress_nodes: Wine does not start (%s)\n",
                   programs[kind].Words[0].c_str());
      return 2;
    }
    if (!missing.empty()) {
      std::fprintf(stderr, "stress_nodes: no program at %s (use --visitlog or --second-program)\n",
                   missing.c_str());
      return 2;
    }
  }

  TempTree tree("stress-nodes");
  std::string root = tree.Path();
  if (!options.Keep.empty()) {
    root = options.Keep;
    MakeDirectories(root);
  }
  SampleBoardSetup setup;
  setup.Nodes = options.Nodes;
  SampleBoard board = BuildSampleBoard(root, setup);

  if (options.DayChange && FaketimeEnvironmentFor(programs[0], "+0").empty()) {
    std::fprintf(stderr, "stress_nodes: --day-change needs faketime\n");
    return 2;
  }
  DisplayReaders readers;
  long readsInAll = 0;
  long badReadsInAll = 0;
  int brokenDisplays = 0;

  std::mt19937 random(static_cast<unsigned>(std::time(nullptr)));
  bool sound = true;
  int expectedCount = 0;  // records of the rounds so far, for this day
  int32_t dayKey = 0;
  std::set<std::string> present;  // callers that must be in the store
  double totalSeconds = 0;
  int lastRoundMicroseconds = 0;
  for (int round = 1; round <= options.Rounds; ++round) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::string fakeTime;  // FAKETIME for this round's runs, under --day-change
    if (options.DayChange) {
      const bool newDay = round > options.Rounds / 2;
      local = std::tm{};
      local.tm_year = 2026 - 1900;
      local.tm_mon = 11;
      local.tm_mday = newDay ? 23 : 22;
      local.tm_hour = newDay ? 0 : 23;
      local.tm_min = newDay ? 0 : 59;
      fakeTime = newDay ? "@2026-12-23 00:00:10" : "@2026-12-22 23:59:10";
    }
    const int32_t today = DayKeyOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    if (dayKey != 0 && today != dayKey) {
      std::printf("the date changed during the stress run; counts start again\n");
      expectedCount = 0;
      present.clear();
    }
    dayKey = today;

    if (options.NoStore) {
      std::remove(board.StorePath().c_str());
      expectedCount = 0;
      present.clear();
    }
    const size_t sizeBefore =
        FileExists(board.StorePath()) ? ReadFileBytes(board.StorePath()).size() : 0;
    std::vector<NodeRun> runs;
    for (int node = 1; node <= options.Nodes; ++node) {
      SampleCaller caller;
      caller.Name = BoardName(round, node);
      caller.Node = node;
      caller.Logon = HhMm(local);
      caller.Logoff = HhMm(local);
      WriteDoorSys(board, node, caller);
      WriteActivityLog(board, node, node % 4 == 0);
      NodeRun run;
      const ProgramCommand& program = programs[kindOf(node)];
      run.Argv = program.Words;
      run.Argv.push_back("TODAY");
      run.Argv.push_back("-q");
      if (!fakeTime.empty()) run.Environment = FaketimeEnvironmentFor(program, fakeTime);
      run.Directory = board.NodeDir(node);
      run.Environment["WCNODEID"] = std::to_string(node);
      runs.push_back(run);
    }

    NodeRunGroup group;
    group.Start(runs);
    // Under --kill-some, a quarter of each kind's runs are killed at random
    // moments within that kind's time: a native run's (20 ms and 0.3 ms a
    // node), or for runs under Wine, which take far longer, the previous
    // round's wall time.
    std::vector<std::pair<int, size_t>> kills;
    if (options.KillSome) {
      for (int kind = 0; kind < 2; ++kind) {
        std::vector<size_t> order;
        for (size_t i = 0; i < runs.size(); ++i) {
          if (kindOf(static_cast<int>(i) + 1) == kind) order.push_back(i);
        }
        if (order.empty()) continue;
        std::shuffle(order.begin(), order.end(), random);
        const size_t killCount = std::max<size_t>(1, order.size() / 4);
        const int span = programs[kind].UnderWine && lastRoundMicroseconds > 0
                             ? lastRoundMicroseconds
                             : 20000 + 300 * options.Nodes;
        std::uniform_int_distribution<int> moment(0, span);
        for (size_t i = 0; i < killCount; ++i) kills.push_back({moment(random), order[i]});
      }
      std::sort(kills.begin(), kills.end());
    }
    const auto start = std::chrono::steady_clock::now();
    group.Release();
    const std::string displayPath = board.DisplayDir(0) + "/TODAY.BBS";
    if (options.Readers > 0) readers.Start(options.Readers, displayPath);
    for (const auto& [at, run] : kills) {
      std::this_thread::sleep_until(start + std::chrono::microseconds(at));
      group.Kill(run);
    }
    // Runs take well under a second; one still going after this has hung.
    constexpr double kRoundLimitSeconds = 60;
    group.Wait({}, kRoundLimitSeconds);
    if (group.TimedOut()) {
      std::printf("round %d: runs still going after %.0f s were killed\n", round,
                  kRoundLimitSeconds);
      sound = false;
    }
    if (options.Readers > 0) readers.Finish();
    // Some run of the round completed (no run is killed once it has ended),
    // so the display file is whole unless the last writer was killed.
    const bool displayWhole = DisplayWhole(displayPath);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    totalSeconds += seconds;
    lastRoundMicroseconds = static_cast<int>(seconds * 1e6);

    int killed = 0;
    int reports = 0;
    int failedExits = 0;
    int notStarted = 0;
    int killedOfKind[2] = {0, 0};
    int reportsOfKind[2] = {0, 0};
    for (size_t i = 0; i < group.Results().size(); ++i) {
      const NodeRunResult& r = group.Results()[i];
      const int node = static_cast<int>(i) + 1;
      if (r.Signal != 0) {
        ++killed;
        ++killedOfKind[kindOf(node)];
        continue;
      }
      // Once in some thousand starts Wine fails before the program runs
      // ("failed to map the shared user data": an address it needs is taken);
      // such a run never began, like one killed before it started. The
      // program's banner is always its first output.
      if (programs[kindOf(node)].UnderWine && r.ExitStatus != 0 && r.Out.empty()) {
        ++notStarted;
        std::printf("node %d: Wine did not start the program (status %d)%s%s\n", node, r.ExitStatus,
                    r.Err.empty() ? "" : ": ", r.Err.c_str());
        continue;
      }
      if (r.ExitStatus != 0) {
        ++failedExits;
        std::printf("node %d ended with status %d; output: %s; errors: %s\n", node, r.ExitStatus,
                    r.Out.c_str(), r.Err.c_str());
      }
      size_t report = r.Out.find(">> Line");
      if (report != std::string::npos) {
        ++reports;
        ++reportsOfKind[kindOf(node)];
        std::printf("node %d ended in a report: %s\n", node,
                    r.Out.substr(report, r.Out.find('\n', report) - report).c_str());
      }
      present.insert(StoredName(round, node));
    }

    const std::string bytes = ReadFileBytes(board.StorePath());
    const bool whole = bytes.size() >= store_layout::kHeaderSize;
    const int32_t count = whole ? ParseStoreHeader(bytes).Count : -1;
    const int32_t storedDay = whole ? ParseStoreHeader(bytes).DayKey : -1;
    std::map<std::string, int> seen;
    int unknown = 0;
    bool pastEnd = false;
    std::set<std::string> thisRun;
    for (int r = 1; r <= round; ++r) {
      for (int node = 1; node <= options.Nodes; ++node) thisRun.insert(StoredName(r, node));
    }
    for (int32_t k = 0; k < count; ++k) {
      const size_t at =
          store_layout::kHeaderSize + store_layout::kRecordSize * static_cast<size_t>(k);
      if (at + store_layout::kRecordSize > bytes.size()) {
        pastEnd = true;
        break;
      }
      const std::string name = ParseStoreRecord(bytes, at).UserName;
      if (thisRun.count(name) == 0) ++unknown;
      ++seen[name];
    }
    int missing = 0;
    int twice = 0;
    for (const std::string& name : present) missing += seen[name] == 0;
    for (const auto& [name, times] : seen) twice += times > 1;
    const int roundRecords = count - expectedCount;
    // The display file written last lists every call stored before it
    // (unless its writer was killed).
    const DisplayListing listing = ListingOf(displayPath, seen, count);
    const bool listsAll = listing.Listed == static_cast<int>(seen.size()) && listing.FooterCounts;
    // The header counts the whole records: the file ends with the last one
    // counted, unless it was longer before the round (the store is never
    // shortened: after a fresh start, earlier days' records stay behind the
    // count until overwritten). Only a run killed while appending may leave
    // part of a record.
    const size_t countedEnd =
        store_layout::kHeaderSize + store_layout::kRecordSize * static_cast<size_t>(count);
    const bool wholeRecords = count >= 0 && bytes.size() == std::max(countedEnd, sizeBefore);
    std::printf(
        "round %d: %d nodes, %d killed, %.3f s wall; store count %d (+%d this round), "
        "%zu callers expected present, %d missing, %d twice, %d unknown, %d reports%s%s%s%s\n",
        round, options.Nodes, killed, seconds, count, roundRecords, present.size(), missing, twice,
        unknown, reports, pastEnd ? ", count past the end of the file" : "",
        storedDay != dayKey ? ", wrong day in the header" : "",
        displayWhole ? "" : ", display file not whole",
        wholeRecords || options.KillSome ? "" : ", bytes beyond the counted records");
    std::printf("round %d: display file lists %d of %zu stored callers, footer %s\n", round,
                listing.Listed, seen.size(), listing.FooterCounts ? "counts them all" : "WRONG");
    if (options.SecondNodes > 0) {
      std::printf(
          "round %d: first kind %d nodes, %d killed, %d reports; second kind %d nodes, %d "
          "killed, %d reports\n",
          round, options.Nodes - options.SecondNodes, killedOfKind[0], reportsOfKind[0],
          options.SecondNodes, killedOfKind[1], reportsOfKind[1]);
    }
    if (options.Readers > 0) {
      std::printf("round %d: %ld display reads while rewritten, %ld not a display file\n", round,
                  readers.Reads.load(), readers.Bad.load());
      readsInAll += readers.Reads;
      badReadsInAll += readers.Bad;
      readers.Reads = 0;
      readers.Bad = 0;
    }
    const int expectedRound = options.Nodes - killed - notStarted;
    bool roundSound =
        missing == 0 && twice == 0 && unknown == 0 && reports == 0 && !pastEnd &&
        failedExits == 0 && storedDay == dayKey && (displayWhole || options.KillSome) &&
        (listsAll || options.KillSome) && (wholeRecords || options.KillSome) &&
        (options.KillSome ? roundRecords >= expectedRound && roundRecords <= options.Nodes
                          : roundRecords == expectedRound);
    if (!displayWhole && !options.KillSome) ++brokenDisplays;
    if (!roundSound) sound = false;
    expectedCount = count;
  }
  if (badReadsInAll > 0) sound = false;
  if (options.Readers > 0) {
    std::printf("display reads: %ld in all, %ld not a display file\n", readsInAll, badReadsInAll);
  }
  std::printf("%s: %d rounds of %d nodes, store count %d, %.3f s wall in all\n",
              sound ? "sound" : "LOSS", options.Rounds, options.Nodes, expectedCount, totalSeconds);
  if (!options.Keep.empty()) std::printf("board kept in %s\n", root.c_str());
  return sound ? 0 : 1;
}
