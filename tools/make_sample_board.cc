// make_sample_board: writes a ready-to-run sample Wildcat! board, so that the
// program can be seen at work without owning a board. Built for Linux and
// for Windows (the Windows ZIP's DEMO.BAT runs it).
//
//   make_sample_board <dir> [--nodes N] [--drive X]
//
// Under <dir>/WC it makes the board home, data, display and bulletin
// directories and N node work directories (3 by default). The caller store
// already holds a few earlier calls of today; each node's DOOR.SYS describes
// a caller who has just logged off (log-off time: now), so a run on that node
// within the next two minutes records the call. One node's activity log ends
// with a dropped carrier, and the exclusion list keeps one caller out of the
// display file. The board files name the directories relative to a node's
// work directory (".\..\..\DATA\"), or with --drive X as "X:\WC\DATA\",
// for a drive X: whose root is <dir>. Whatever the tree held before is
// written anew; a display file written by an earlier run is removed. Prints
// the node directories and the commands to run.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/failure.h"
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

// Windows paths are shown with "\\" and Windows commands; the tree itself is
// written the same on both hosts.
constexpr bool kWindowsHost = std::filesystem::path::preferred_separator == '\\';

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

std::string Shown(const std::string& path) {
  return std::filesystem::path(path).make_preferred().string();
}

// The program beside this tool when it is there (as in the build directory
// and the Windows ZIP), else the one the shell finds.
std::string VisitlogCommand(const char* self) {
  std::string name = kWindowsHost ? "visitlog.exe" : "visitlog";
  std::error_code error;
  std::filesystem::path beside =
      std::filesystem::absolute(std::filesystem::path(self), error).parent_path() / name;
  if (!error && std::filesystem::exists(beside, error)) return beside.make_preferred().string();
  return name;
}

int Usage() {
  std::fprintf(stderr,
               "usage: make_sample_board <dir> [--nodes N] [--drive X]   (N from 1 to 99)\n");
  return 2;
}

}  // namespace

// The store, written as a node writes it: refused while another program
// (a node's run) holds it, which is then left as it was.
visitlog::FileFailure WriteStore(const std::string& path, const std::string& bytes) {
  visitlog::DosFile file;
  if (visitlog::FileFailure failure =
          OpenDosFile(path, visitlog::ShareMode::CreateDenyWrite, &file)) {
    return failure;
  }
  const auto data = std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (visitlog::FileFailure failure = WriteAt(file, 0, data)) return failure;
  return CloseDosFile(&file);
}

int HeldStore(const visitlog::FileFailure& failure) {
  std::fprintf(stderr,
               "make_sample_board: cannot write the caller store%s: end the program that holds "
               "it (a node's run) and make the sample again\n",
               visitlog::FailurePlaceText(failure).c_str());
  return 1;
}

int MakeSampleBoard(int argc, char** argv) {
  std::string dir;
  int nodes = 3;
  char drive = 0;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--nodes" && i + 1 < argc) {
      nodes = std::atoi(argv[++i]);
    } else if (argument == "--drive" && i + 1 < argc) {
      std::string letter = argv[++i];
      if (letter.size() == 2 && letter[1] == ':') letter.resize(1);
      if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0]))) {
        return Usage();
      }
      drive = static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])));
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
  const std::tm now = *std::localtime(&clock);  // one thread: the shared result is ours
  const int nowMinutes = MinutesOfDay(now);

  SampleBoardSetup setup;
  setup.Nodes = nodes;
  setup.DriveLetter = drive;
  setup.UserTags = kTags;
  setup.ExclusionList =
      "; Callers kept out of the display file: U: name, P: user text, N: node\r\n"
      "U:TROUBLE MAKER\r\n";
  // A store another program holds is refused before anything is written.
  const std::string store =
      (std::filesystem::path(root) / "WC" / "DATA" / "VISITLOG.DAT").make_preferred().string();
  bool held = false;
  if (std::filesystem::exists(store)) {
    if (visitlog::FileFailure failure =
            visitlog::ProbeDosFile(store, visitlog::ShareMode::CreateDenyWrite, &held);
        failure && held) {
      return HeldStore(failure);
    }
  }
  SampleBoard board = visitlog::tools::BuildSampleBoard(root, setup);
  // A sample made again starts with no bulletin of an earlier run.
  for (int conference = 0; conference <= setup.HighestConference; ++conference) {
    std::error_code error;
    std::filesystem::remove(board.DisplayDir(conference) + "/TODAY.BBS", error);
  }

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
  if (visitlog::FileFailure failure =
          WriteStore(board.StorePath(),
                     visitlog::tools::StoreBytes(
                         visitlog::tools::DayKeyOf(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday),
                         records))) {
    return HeldStore(failure);
  }

  // Each node's caller has just logged off; the second node's call ended by
  // a dropped carrier.
  const int droppedNode = nodes >= 2 ? 2 : 1;
  std::printf("Sample board in %s (%d node%s)\n", Shown(board.Home).c_str(), nodes,
              nodes > 1 ? "s" : "");
  if (drive != 0) {
    std::printf("Its files name the directories on drive %c: (%c:\\WC\\...), whose root is %s\n",
                drive, drive, Shown(root).c_str());
  }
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
    std::printf("  node %d: %s  (%s, %s to %s%s)\n", node, Shown(board.NodeDir(node)).c_str(),
                person.Name, caller.Logon.c_str(), caller.Logoff.c_str(),
                node == droppedNode ? ", dropped carrier" : "");
  }

  std::printf(
      "\nRun the program on each node within two minutes, while the log-off times are fresh:\n");
  const std::string visitlog = VisitlogCommand(argv[0]);
  for (int node = 1; node <= nodes; ++node) {
    const std::string nodeDir = Shown(board.NodeDir(node));
    if (kWindowsHost) {
      std::printf("  cd /d \"%s\" & set WCNODEID=%d& \"%s\" TODAY -p\n", nodeDir.c_str(), node,
                  visitlog.c_str());
    } else {
      std::printf("  (cd %s && WCNODEID=%d %s TODAY -p)\n", nodeDir.c_str(), node,
                  visitlog.c_str());
    }
  }
  std::printf("\nThe display file it writes: %s\n",
              Shown(board.DisplayDir(0) + "/TODAY.BBS").c_str());
  return 0;
}

int main(int argc, char** argv) {
  try {
    return MakeSampleBoard(argc, argv);
  } catch (const std::exception& error) {
    // A board file that cannot be written: said, not an abort.
    std::fprintf(stderr, "make_sample_board: %s\n", error.what());
    return 1;
  }
}
