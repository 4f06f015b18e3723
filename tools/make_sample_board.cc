// make_sample_board: writes a ready-to-run sample Wildcat! board, so that the
// program can be seen at work without owning a board.
//
//   make_sample_board <dir> [--nodes N]
//
// Under <dir>/WC it makes the board home, data, display and bulletin
// directories and N node work directories (3 by default). The caller store
// already holds a few earlier calls of today; each node's DOOR.SYS describes
// a caller who has just logged off (log-off time: now), so a run on that node
// within the next two minutes records the call. One node's activity log ends
// with a dropped carrier, and the exclusion list keeps one caller out of the
// display file. Prints the node directories and the commands to run.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "sample_board.h"
#include "temp_tree.h"

namespace {

using visitlog::tools::SampleBoard;
using visitlog::tools::SampleBoardSetup;
using visitlog::tools::SampleCaller;
using visitlog::tools::SampleRecord;

struct Person {
  const char* Name;  // as the board keeps it in DOOR.SYS
  const char* From;
  int Speed;
  int UserRecord;  // in ALLUSERS.DAT
  int Calls;
};

// Record r of the user file holds kTags[r].
const std::vector<std::string> kTags = {"SYSOP", "REGULAR", "GUEST", "NEWUSER", "PATRON"};

const Person kCallers[] = {
    {"JOHN DOE", "Springfield, IL", 14400, 1, 12},
    {"MARY O'HARA", "Cork, Ireland", 9600, 4, 231},
    {"PETER VAN DAM", "Utrecht, NL", 28800, 3, 2},
    {"SUSAN LEE", "Vancouver, BC", 2400, 1, 57},
};

// Earlier calls of today, already in the store: minutes before now.
struct EarlierCall {
  SampleRecord Record;
  int StartedAgo, EndedAgo;
};

int MinutesOfDay(const std::tm& now) {
  return now.tm_hour * 60 + now.tm_min;
}

// A time of today `ago` minutes before now, held at midnight.
int Ago(int nowMinutes, int ago) {
  return nowMinutes - ago < 0 ? 0 : nowMinutes - ago;
}

std::string ClockText(int minutes) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60, minutes % 60);
  return text;
}

int Hhmm(int minutes) {
  return minutes / 60 * 100 + minutes % 60;
}

std::string VisitlogCommand() {
  char self[PATH_MAX] = {};
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    std::filesystem::path beside = std::filesystem::path(self).parent_path() / "visitlog";
    if (std::filesystem::exists(beside)) return beside.string();
  }
  return "visitlog";
}

int Usage() {
  std::fprintf(stderr, "usage: make_sample_board <dir> [--nodes N]   (N from 1 to 99)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  int nodes = 3;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--nodes" && i + 1 < argc) {
      nodes = std::atoi(argv[++i]);
    } else if (dir.empty() && !argument.empty() && argument[0] != '-') {
      dir = argument;
    } else {
      return Usage();
    }
  }
  if (dir.empty() || nodes < 1 || nodes > 99) return Usage();

  visitlog::tools::MakeDirectories(dir);
  const std::string root = std::filesystem::absolute(dir).lexically_normal().string();
  std::time_t clock = std::time(nullptr);
  std::tm now{};
  localtime_r(&clock, &now);
  const int nowMinutes = MinutesOfDay(now);

  SampleBoardSetup setup;
  setup.Nodes = nodes;
  setup.UserTags = kTags;
  setup.ExclusionList =
      "; Callers kept out of the display file: U: name, P: user text, N: node\r\n"
      "U:TROUBLE MAKER\r\n";
  SampleBoard board = visitlog::tools::BuildSampleBoard(root, setup);

  // The store: today's earlier calls, one of them by the excluded caller.
  std::vector<EarlierCall> earlier(3);
  earlier[0].Record.UserName = "Anna Schmidt";
  earlier[0].Record.From = "Hamburg, Germany";
  earlier[0].Record.UserTag = "PATRON";
  earlier[0].Record.Node = 1;
  earlier[0].StartedAgo = 185, earlier[0].EndedAgo = 150;
  earlier[1].Record.UserName = "Trouble Maker";
  earlier[1].Record.From = "Nowhere";
  earlier[1].Record.UserTag = "GUEST";
  earlier[1].Record.Node = nodes >= 2 ? 2 : 1;
  earlier[1].Record.Speed = 2400;
  earlier[1].Record.EcFlag = 'N';
  earlier[1].StartedAgo = 120, earlier[1].EndedAgo = 118;
  earlier[2].Record.UserName = "Bob Miller";
  earlier[2].Record.From = "Leeds, UK";
  earlier[2].Record.UserTag = "REGULAR";
  earlier[2].Record.Node = 1;
  earlier[2].Record.Dropped = true;
  earlier[2].StartedAgo = 75, earlier[2].EndedAgo = 41;
  std::vector<SampleRecord> records;
  for (EarlierCall& call : earlier) {
    call.Record.LogonTime = Hhmm(Ago(nowMinutes, call.StartedAgo));
    call.Record.LogoffTime = Hhmm(Ago(nowMinutes, call.EndedAgo));
    records.push_back(call.Record);
  }
  visitlog::tools::WriteFileBytes(
      board.StorePath(),
      visitlog::tools::StoreBytes(
          visitlog::tools::DayKeyOf(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday), records));

  // Each node's caller has just logged off; the second node's call ended by
  // a dropped carrier.
  const int droppedNode = nodes >= 2 ? 2 : 1;
  std::printf("Sample board in %s/WC (%d node%s)\n", root.c_str(), nodes, nodes > 1 ? "s" : "");
  for (int node = 1; node <= nodes; ++node) {
    const Person& person = kCallers[(node - 1) % std::size(kCallers)];
    SampleCaller caller;
    caller.Name = person.Name;
    caller.From = person.From;
    caller.Speed = person.Speed;
    caller.Node = node;
    caller.UserRecord = person.UserRecord;
    caller.CallCount = person.Calls;
    caller.Logon = ClockText(Ago(nowMinutes, 10 + 3 * node));
    caller.Logoff = ClockText(nowMinutes);
    visitlog::tools::WriteDoorSys(board, node, caller);
    visitlog::tools::WriteActivityLog(board, node, node == droppedNode);
    std::printf("  node %d: %s  (%s, %s to %s%s)\n", node, board.NodeDir(node).c_str(), person.Name,
                caller.Logon.c_str(), caller.Logoff.c_str(),
                node == droppedNode ? ", dropped carrier" : "");
  }

  std::printf(
      "\nRun the program on each node within two minutes, while the log-off times are fresh:\n");
  const std::string visitlog = VisitlogCommand();
  for (int node = 1; node <= nodes; ++node) {
    std::printf("  (cd %s && WCNODEID=%d %s TODAY -p)\n", board.NodeDir(node).c_str(), node,
                visitlog.c_str());
  }
  std::printf("\nThe display file it writes: %s/TODAY.BBS\n", board.DisplayDir(0).c_str());
  return 0;
}
