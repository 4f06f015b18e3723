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
// first round of the new day starts the store afresh, after that round the
// day before must be in ARCHIVE/VL261222.DAT beside the store with every
// caller recorded that day exactly once. --readers K reads the
// display file from K threads while the runs rewrite it (as the board shows
// it to callers), and checks that every read is a piece of a display file
// and that the file is whole after each round. Without --kill-some the store
// must hold exactly the whole records its header counts; with it, a quarter
// of each kind's runs are killed at moments spread over that kind's time
// (native runs: 20 ms and 0.3 ms a node; runs under Wine: the previous
// round's wall time).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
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

// The program commands of the two kinds. Node n is of the second kind
// when it takes one of the SecondNodes spread evenly over the nodes.
struct ProgramKinds {
  ProgramCommand Programs[2];
  int Nodes = 0;
  int SecondNodes = 0;

  int Of(int node) const {
    return (node - 1) * SecondNodes / Nodes != node * SecondNodes / Nodes ? 1 : 0;
  }
  const ProgramCommand& For(int node) const { return Programs[Of(node)]; }
};

ProgramKinds KindsOf(const Options& options) {
  ProgramKinds kinds;
  kinds.Programs[0] = ParseProgramCommand(options.Visitlog);
  kinds.Programs[1] = ParseProgramCommand(options.SecondProgram);
  kinds.Nodes = options.Nodes;
  kinds.SecondNodes = options.SecondNodes;
  return kinds;
}

// Every kind's program is there, and Wine runs for a kind under it; else
// the reason goes to stderr.
bool ProgramsReady(const ProgramKinds& kinds) {
  for (int kind = 0; kind < (kinds.SecondNodes > 0 ? 2 : 1); ++kind) {
    const ProgramCommand& program = kinds.Programs[kind];
    const std::string missing = MissingProgramFile(program);
    if (missing.empty() && !StartWineServices(program)) {
      std::fprintf(stderr, "stress_nodes: Wine does not start (%s)\n", program.Words[0].c_str());
      return false;
    }
    if (!missing.empty()) {
      std::fprintf(stderr, "stress_nodes: no program at %s (use --visitlog or --second-program)\n",
                   missing.c_str());
      return false;
    }
  }
  return true;
}

// The moment a round's callers log off: now, or under --day-change 23:59 on
// 22 December 2026 for the first half of the rounds and 00:00 on the 23rd
// for the rest, with the FAKETIME of the round's runs.
struct RoundTime {
  std::tm Local{};
  std::string FakeTime;  // empty: the real time
};

RoundTime TimeOfRound(const Options& options, int round) {
  RoundTime time;
  if (!options.DayChange) {
    std::time_t now = std::time(nullptr);
    localtime_r(&now, &time.Local);
    return time;
  }
  const bool newDay = round > options.Rounds / 2;
  time.Local.tm_year = 2026 - 1900;
  time.Local.tm_mon = 11;
  time.Local.tm_mday = newDay ? 23 : 22;
  time.Local.tm_hour = newDay ? 0 : 23;
  time.Local.tm_min = newDay ? 0 : 59;
  time.FakeTime = newDay ? "@2026-12-23 00:00:10" : "@2026-12-22 23:59:10";
  return time;
}

// What the rounds so far have left, and what the store must hold.
struct StressState {
  bool Sound = true;
  int ExpectedCount = 0;  // records of the rounds so far, for this day
  int32_t DayKey = 0;
  std::set<std::string> Present;  // callers that must be in the store
  // On a change of day: the day before and its callers, which the round's
  // runs must keep in that day's archive file.
  int32_t KeptDay = 0;
  std::set<std::string> KeptCallers;
  double TotalSeconds = 0;
  int LastRoundMicroseconds = 0;
  long ReadsInAll = 0;
  long BadReadsInAll = 0;
  std::mt19937 Random{static_cast<unsigned>(std::time(nullptr))};
};

// The counts start again on a new day, and before every round without a
// store (the store is removed).
void StartCounts(const Options& options, const SampleBoard& board, const RoundTime& time,
                 StressState* state) {
  const int32_t today =
      DayKeyOf(time.Local.tm_year + 1900, time.Local.tm_mon + 1, time.Local.tm_mday);
  if (state->DayKey != 0 && today != state->DayKey) {
    std::printf("the date changed during the stress run; counts start again\n");
    state->KeptDay = state->DayKey;
    state->KeptCallers = state->Present;
    state->ExpectedCount = 0;
    state->Present.clear();
  }
  state->DayKey = today;
  if (options.NoStore) {
    std::remove(board.StorePath().c_str());
    state->ExpectedCount = 0;
    state->Present.clear();
  }
}

// Each node's DOOR.SYS (a caller of its own, logged off at the round's
// time) and activity log, and its run of its kind's program.
std::vector<NodeRun> PrepareRuns(const Options& options, const ProgramKinds& kinds,
                                 const SampleBoard& board, int round, const RoundTime& time) {
  std::vector<NodeRun> runs;
  for (int node = 1; node <= options.Nodes; ++node) {
    SampleCaller caller;
    caller.Name = BoardName(round, node);
    caller.Node = node;
    caller.Logon = HhMm(time.Local);
    caller.Logoff = HhMm(time.Local);
    WriteDoorSys(board, node, caller);
    WriteActivityLog(board, node, node % 4 == 0);
    NodeRun run;
    const ProgramCommand& program = kinds.For(node);
    run.Argv = program.Words;
    run.Argv.push_back("TODAY");
    run.Argv.push_back("-q");
    if (!time.FakeTime.empty()) run.Environment = FaketimeEnvironmentFor(program, time.FakeTime);
    run.Directory = board.NodeDir(node);
    run.Environment["WCNODEID"] = std::to_string(node);
    runs.push_back(run);
  }
  return runs;
}

// Under --kill-some, a quarter of each kind's runs are killed at random
// moments within that kind's time: a native run's (20 ms and 0.3 ms a
// node), or for runs under Wine, which take far longer, the previous
// round's wall time. The kills as (microseconds after the start, run),
// earliest first.
std::vector<std::pair<int, size_t>> PlanKills(const Options& options, const ProgramKinds& kinds,
                                              size_t runCount, StressState* state) {
  std::vector<std::pair<int, size_t>> kills;
  if (!options.KillSome) return kills;
  for (int kind = 0; kind < 2; ++kind) {
    std::vector<size_t> order;
    for (size_t i = 0; i < runCount; ++i) {
      if (kinds.Of(static_cast<int>(i) + 1) == kind) order.push_back(i);
    }
    if (order.empty()) continue;
    std::shuffle(order.begin(), order.end(), state->Random);
    const size_t killCount = std::max<size_t>(1, order.size() / 4);
    const int span = kinds.Programs[kind].UnderWine && state->LastRoundMicroseconds > 0
                         ? state->LastRoundMicroseconds
                         : 20000 + 300 * options.Nodes;
    std::uniform_int_distribution<int> moment(0, span);
    for (size_t i = 0; i < killCount; ++i) kills.push_back({moment(state->Random), order[i]});
  }
  std::sort(kills.begin(), kills.end());
  return kills;
}

// Runs take well under a second; one still going after this has hung.
constexpr double kRoundLimitSeconds = 60;

// The round's runs started at once, killed as planned, and waited for
// (those still going after kRoundLimitSeconds are killed), while the
// readers read the display file.
struct RoundRuns {
  double Seconds = 0;
  bool TimedOut = false;
  bool DisplayWhole = false;
};

RoundRuns RunAtOnce(const Options& options, const std::vector<NodeRun>& runs,
                    const std::vector<std::pair<int, size_t>>& kills,
                    const std::string& displayPath, DisplayReaders* readers, NodeRunGroup* group) {
  group->Start(runs);
  const auto start = std::chrono::steady_clock::now();
  group->Release();
  if (options.Readers > 0) readers->Start(options.Readers, displayPath);
  for (const auto& [at, run] : kills) {
    std::this_thread::sleep_until(start + std::chrono::microseconds(at));
    group->Kill(run);
  }
  group->Wait({}, kRoundLimitSeconds);
  RoundRuns ran;
  ran.TimedOut = group->TimedOut();
  if (options.Readers > 0) readers->Finish();
  // Some run of the round completed (no run is killed once it has ended),
  // so the display file is whole unless the last writer was killed.
  ran.DisplayWhole = DisplayWhole(displayPath);
  ran.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return ran;
}
// How the round's runs ended; the callers of the runs that were not killed
// (and did start) must be in the store.
struct RunTally {
  int Killed = 0;
  int Reports = 0;
  int FailedExits = 0;
  int NotStarted = 0;
  int KilledOfKind[2] = {0, 0};
  int ReportsOfKind[2] = {0, 0};
};

// Whether a run's errors are only lines of libfaketime's own.
bool OnlyClockLibraryRefusal(const std::string& err) {
  bool any = false;
  size_t at = 0;
  while (at < err.size()) {
    size_t end = err.find('\n', at);
    if (end == std::string::npos) end = err.size();
    const std::string line = err.substr(at, end - at);
    if (line.find_first_not_of(" \r") != std::string::npos) {
      if (line.rfind("libfaketime:", 0) != 0) return false;
      any = true;
    }
    at = end + 1;
  }
  return any;
}

RunTally TallyRuns(const NodeRunGroup& group, const ProgramKinds& kinds, int round,
                   std::set<std::string>* present) {
  RunTally tally;
  for (size_t i = 0; i < group.Results().size(); ++i) {
    const NodeRunResult& r = group.Results()[i];
    const int node = static_cast<int>(i) + 1;
    if (r.Signal != 0) {
      ++tally.Killed;
      ++tally.KilledOfKind[kinds.Of(node)];
      continue;
    }
    // Once in some thousand starts Wine fails before the program runs
    // ("failed to map the shared user data": an address it needs is taken);
    // such a run never began, like one killed before it started. The
    // program's banner is always its first output.
    if (kinds.For(node).UnderWine && r.ExitStatus != 0 && r.Out.empty()) {
      ++tally.NotStarted;
      std::printf("node %d: Wine did not start the program (status %d)%s%s\n", node, r.ExitStatus,
                  r.Err.empty() ? "" : ": ", r.Err.c_str());
      continue;
    }
    // Under faketime the clock library ends the process before the program
    // runs when a stale shared-memory file of an ended process with the
    // same id is there ("libfaketime: In ft_shm_create(), shm_open failed:
    // File exists"): such a run never began either.
    if (r.ExitStatus != 0 && r.Out.empty() && OnlyClockLibraryRefusal(r.Err)) {
      ++tally.NotStarted;
      std::printf("node %d: the clock library did not start the program (status %d): %s\n", node,
                  r.ExitStatus, r.Err.c_str());
      continue;
    }
    if (r.ExitStatus != 0) {
      ++tally.FailedExits;
      std::printf("node %d ended with status %d; output: %s; errors: %s\n", node, r.ExitStatus,
                  r.Out.c_str(), r.Err.c_str());
    }
    size_t report = r.Out.find(">> Line");
    if (report != std::string::npos) {
      ++tally.Reports;
      ++tally.ReportsOfKind[kinds.Of(node)];
      std::printf("node %d ended in a report: %s\n", node,
                  r.Out.substr(report, r.Out.find('\n', report) - report).c_str());
    }
    present->insert(StoredName(round, node));
  }
  return tally;
}

// What the store holds after a round: its header's count and day, how
// often each name is among the counted records, and what is wrong.
struct StoreCheck {
  int32_t Count = -1;
  int32_t StoredDay = -1;
  std::map<std::string, int> Seen;
  int Unknown = 0;       // names of no run so far
  bool PastEnd = false;  // the count goes past the end of the file
  int Missing = 0;       // callers that must be present and are not
  int Twice = 0;         // names stored more than once
  bool WholeRecords = false;
};

StoreCheck CheckStore(const std::string& bytes, int round, int nodes,
                      const std::set<std::string>& present, size_t sizeBefore) {
  StoreCheck check;
  const bool whole = bytes.size() >= store_layout::kHeaderSize;
  check.Count = whole ? ParseStoreHeader(bytes).Count : -1;
  check.StoredDay = whole ? ParseStoreHeader(bytes).DayKey : -1;
  std::set<std::string> thisRun;
  for (int r = 1; r <= round; ++r) {
    for (int node = 1; node <= nodes; ++node) thisRun.insert(StoredName(r, node));
  }
  for (int32_t k = 0; k < check.Count; ++k) {
    const size_t at =
        store_layout::kHeaderSize + store_layout::kRecordSize * static_cast<size_t>(k);
    if (at + store_layout::kRecordSize > bytes.size()) {
      check.PastEnd = true;
      break;
    }
    const std::string name = ParseStoreRecord(bytes, at).UserName;
    if (thisRun.count(name) == 0) ++check.Unknown;
    ++check.Seen[name];
  }
  for (const std::string& name : present) {
    const auto seen = check.Seen.find(name);
    check.Missing += seen == check.Seen.end() || seen->second == 0;
  }
  for (const auto& [name, times] : check.Seen) check.Twice += times > 1;
  // The header counts the whole records: the file ends with the last one
  // counted, unless it was longer before the round (the store is never
  // shortened: after a fresh start, earlier days' records stay behind the
  // count until overwritten). Only a run killed while appending may leave
  // part of a record.
  const size_t countedEnd =
      store_layout::kHeaderSize + store_layout::kRecordSize * static_cast<size_t>(check.Count);
  check.WholeRecords = check.Count >= 0 && bytes.size() == std::max(countedEnd, sizeBefore);
  return check;
}

// The round's lines: its counts, what the display file lists, the kinds'
// kills and reports, and the readers' reads (counted into the totals).
void PrintRound(const Options& options, int round, const RoundRuns& ran, const RunTally& tally,
                const StoreCheck& store, int roundRecords, size_t present,
                const DisplayListing& listing, int32_t dayKey, DisplayReaders* readers,
                StressState* state) {
  std::printf(
      "round %d: %d nodes, %d killed, %.3f s wall; store count %d (+%d this round), "
      "%zu callers expected present, %d missing, %d twice, %d unknown, %d reports%s%s%s%s\n",
      round, options.Nodes, tally.Killed, ran.Seconds, store.Count, roundRecords, present,
      store.Missing, store.Twice, store.Unknown, tally.Reports,
      store.PastEnd ? ", count past the end of the file" : "",
      store.StoredDay != dayKey ? ", wrong day in the header" : "",
      ran.DisplayWhole ? "" : ", display file not whole",
      store.WholeRecords || options.KillSome ? "" : ", bytes beyond the counted records");
  std::printf("round %d: display file lists %d of %zu stored callers, footer %s\n", round,
              listing.Listed, store.Seen.size(),
              listing.FooterCounts ? "counts them all" : "WRONG");
  if (options.SecondNodes > 0) {
    std::printf(
        "round %d: first kind %d nodes, %d killed, %d reports; second kind %d nodes, %d "
        "killed, %d reports\n",
        round, options.Nodes - options.SecondNodes, tally.KilledOfKind[0], tally.ReportsOfKind[0],
        options.SecondNodes, tally.KilledOfKind[1], tally.ReportsOfKind[1]);
  }
  if (options.Readers > 0) {
    std::printf("round %d: %ld display reads while rewritten, %ld not a display file\n", round,
                readers->Reads.load(), readers->Bad.load());
    state->ReadsInAll += readers->Reads;
    state->BadReadsInAll += readers->Bad;
    readers->Reads = 0;
    readers->Bad = 0;
  }
}

// A sound round lost no caller and stored none twice or unknown, ended in
// no report or failure, and left the store and the display file whole.
// Under --kill-some the killed runs may each have stored their caller or
// not, and the last writer of either file may have been killed.
bool RoundSound(const Options& options, const RoundRuns& ran, const RunTally& tally,
                const StoreCheck& store, int roundRecords, bool listsAll, int32_t dayKey) {
  const int expectedRound = options.Nodes - tally.Killed - tally.NotStarted;
  const bool recordsRight = options.KillSome
                                ? roundRecords >= expectedRound && roundRecords <= options.Nodes
                                : roundRecords == expectedRound;
  const bool filesWhole = options.KillSome || (ran.DisplayWhole && listsAll && store.WholeRecords);
  return !ran.TimedOut && store.Missing == 0 && store.Twice == 0 && store.Unknown == 0 &&
         tally.Reports == 0 && !store.PastEnd && tally.FailedExits == 0 &&
         store.StoredDay == dayKey && filesWhole && recordsRight;
}

// After the round that changed the day: the day before is kept in its
// archive file beside the store, every caller of it there exactly once.
// Returns whether it is.
bool DayKeptWhole(const SampleBoard& board, int round, StressState* state) {
  const int32_t keptDay = state->KeptDay;
  char name[32];
  std::snprintf(name, sizeof name, "ARCHIVE/VL%06d.DAT", static_cast<int>(keptDay));
  const std::string store = board.StorePath();
  const std::string path = store.substr(0, store.find_last_of('/') + 1) + name;
  std::map<std::string, int> seen;
  int32_t day = 0;
  int32_t count = 0;
  bool readable = FileExists(path);
  if (readable) {
    try {
      for (const SampleRecord& record : ParseStoreRecords(ReadFileBytes(path), &day, &count)) {
        ++seen[record.UserName];
      }
    } catch (const std::exception&) {
      readable = false;
    }
  }
  int missing = 0;
  int twice = 0;
  for (const std::string& caller : state->KeptCallers) missing += seen[caller] == 0;
  for (const auto& [caller, times] : seen) twice += times > 1;
  std::printf("round %d: day %d kept in %s: %d calls, %zu expected, %d missing, %d twice%s\n",
              round, static_cast<int>(keptDay), path.c_str(), count, state->KeptCallers.size(),
              missing, twice,
              !readable        ? ", not readable"
              : day != keptDay ? ", wrong day"
                               : "");
  state->KeptDay = 0;
  state->KeptCallers.clear();
  return readable && day == keptDay && missing == 0 && twice == 0;
}

// One round: every node's caller logs off at once and its run records the
// call; then the store and the display file are checked.
void RunRound(const Options& options, const ProgramKinds& kinds, const SampleBoard& board,
              int round, DisplayReaders* readers, StressState* state) {
  const RoundTime time = TimeOfRound(options, round);
  StartCounts(options, board, time, state);
  const bool dayChanged = state->KeptDay != 0;
  const size_t sizeBefore =
      FileExists(board.StorePath()) ? ReadFileBytes(board.StorePath()).size() : 0;
  const std::vector<NodeRun> runs = PrepareRuns(options, kinds, board, round, time);
  const auto kills = PlanKills(options, kinds, runs.size(), state);
  const std::string displayPath = board.DisplayDir(0) + "/TODAY.BBS";
  NodeRunGroup group;
  const RoundRuns ran = RunAtOnce(options, runs, kills, displayPath, readers, &group);
  if (ran.TimedOut) {
    std::printf("round %d: runs still going after %.0f s were killed\n", round, kRoundLimitSeconds);
  }
  state->TotalSeconds += ran.Seconds;
  state->LastRoundMicroseconds = static_cast<int>(ran.Seconds * 1e6);

  const RunTally tally = TallyRuns(group, kinds, round, &state->Present);
  const StoreCheck store = CheckStore(ReadFileBytes(board.StorePath()), round, options.Nodes,
                                      state->Present, sizeBefore);
  const int roundRecords = store.Count - state->ExpectedCount;
  // The display file written last lists every call stored before it
  // (unless its writer was killed).
  const DisplayListing listing = ListingOf(displayPath, store.Seen, store.Count);
  const bool listsAll =
      listing.Listed == static_cast<int>(store.Seen.size()) && listing.FooterCounts;
  PrintRound(options, round, ran, tally, store, roundRecords, state->Present.size(), listing,
             state->DayKey, readers, state);
  if (!RoundSound(options, ran, tally, store, roundRecords, listsAll, state->DayKey)) {
    state->Sound = false;
  }
  if (dayChanged && !DayKeptWhole(board, round, state)) state->Sound = false;
  state->ExpectedCount = store.Count;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (options.Visitlog.empty()) options.Visitlog = ThisProgramDirectory() + "/visitlog";
  const ProgramKinds kinds = KindsOf(options);
  if (!ProgramsReady(kinds)) return 2;

  TempTree tree("stress-nodes");
  std::string root = tree.Path();
  if (!options.Keep.empty()) {
    root = options.Keep;
    MakeDirectories(root);
  }
  SampleBoardSetup setup;
  setup.Nodes = options.Nodes;
  SampleBoard board = BuildSampleBoard(root, setup);
  if (options.DayChange && FaketimeEnvironmentFor(kinds.Programs[0], "+0").empty()) {
    std::fprintf(stderr, "stress_nodes: --day-change needs faketime\n");
    return 2;
  }

  DisplayReaders readers;
  StressState state;
  for (int round = 1; round <= options.Rounds; ++round) {
    RunRound(options, kinds, board, round, &readers, &state);
  }
  if (state.BadReadsInAll > 0) state.Sound = false;
  if (options.Readers > 0) {
    std::printf("display reads: %ld in all, %ld not a display file\n", state.ReadsInAll,
                state.BadReadsInAll);
  }
  std::printf("%s: %d rounds of %d nodes, store count %d, %.3f s wall in all\n",
              state.Sound ? "sound" : "LOSS", options.Rounds, options.Nodes, state.ExpectedCount,
              state.TotalSeconds);
  if (!options.Keep.empty()) std::printf("board kept in %s\n", root.c_str());
  return state.Sound ? 0 : 1;
}
