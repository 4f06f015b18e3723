// compare_hosts: the same whole runs by two builds of the program (the Linux
// build and the Windows build under Wine, say) on boards that are alike byte
// for byte, at the same faked moment, and every file of both board trees,
// the reports and the exit statuses compared; then the share checks between
// nodes of both kinds. Prints one line per case and ends with
// "compare_hosts: N passed, M failed"; exits 1 when anything differs.
//
//   compare_hosts --first CMD --second CMD [--first-holder CMD]
//                 [--second-holder CMD] [--full-pauses] [--real-clock] [--only TEXT]
//                 [--keep DIR]
//
// CMD is one program command ("build/visitlog", "/usr/lib/wine/wine64
// build-win64/visitlog.exe"); the holders are hold_file commands of the same
// kinds (default: hold_file beside this tool, for both). Board directory
// texts are relative (".\..\..\DATA\"), which both hosts resolve from a
// node's work directory, except in the case that names the board by drive:
// there the texts are "Z:\<board>\...", Wine's drive for "/", and the Linux
// runs map it with VISITLOG_DRIVE_Z=/.
//
// Standard output is compared byte for byte, a Linux run's as a Windows run
// writes the same text (CR LF, code page 437: windows_text.h) when the other
// program runs under Wine. Standard error, where a run leaves the sysop its
// messages, is compared so too, with host paths and the host's reasons
// written alike (each host names files its own way).
//
// Under Wine only the wall clock can be faked (see program_command.h), so a
// run there that ends in a report would sit out the report's real 10-second
// pause: it is ended as soon as the report is complete (the program closes
// its files before it reports), and the messages it would leave on standard
// error at its end are not compared. --full-pauses waits the pauses out and
// compares those too.
//
// --real-clock is for a second program that faketime does not reach (the
// 32-bit Wine of Debian 12 reads the clock through the 64-bit time calls,
// which faketime 0.9.10 does not replace): each case then runs at the
// host's own date and minute, the first program on faketime from that very
// moment (so its pauses stay short), the second on the host's clock.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "file_holder.h"
#include "node_runs.h"
#include "program_command.h"
#include "sample_board.h"
#include "temp_tree.h"
#include "windows_text.h"

namespace {

using namespace visitlog::tools;
namespace fs = std::filesystem;

const char kUsage[] =
    "usage: compare_hosts --first CMD --second CMD [--first-holder CMD] [--second-holder CMD]\n"
    "                     [--full-pauses] [--real-clock] [--only TEXT] [--keep DIR]\n";

// The moment both runs of a case start at, and the day it belongs to. By
// default a fixed moment on faketime's clock, the caller having logged off a
// minute before; with --real-clock the host's own date and minute.
struct Moment {
  std::string FakeTime = "@2026-12-22 14:34:00 x50";
  int32_t Today = 261222;
  int32_t Yesterday = 261221;
  std::string Logoff = "14:33";
};
Moment theMoment;

int32_t DayKeyOfTm(const std::tm& t) {
  return DayKeyOf(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}

// The host's moment, taken where the minute does not end while a case runs
// (a case takes well under two seconds) and not in the last minute of the
// day: up to a minute's wait, once in a while.
Moment RealMoment() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  while (local.tm_sec >= 58 || (local.tm_hour == 23 && local.tm_min == 59)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    now = std::time(nullptr);
    localtime_r(&now, &local);
  }
  Moment m;
  char text[64];
  std::strftime(text, sizeof text, "@%Y-%m-%d %H:%M:%S x50", &local);
  m.FakeTime = text;
  m.Today = DayKeyOfTm(local);
  std::tm before = local;
  before.tm_mday -= 1;
  before.tm_isdst = -1;
  std::time_t yesterday = std::mktime(&before);
  localtime_r(&yesterday, &before);
  m.Yesterday = DayKeyOfTm(before);
  std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
  m.Logoff = text;
  return m;
}

struct Options {
  ProgramCommand First;
  ProgramCommand Second;
  ProgramCommand FirstHolder;
  ProgramCommand SecondHolder;
  bool FullPauses = false;
  bool RealClock = false;
  std::string Only;
  std::string Keep;
};

bool ParseOptions(int argc, char** argv, Options* options) {
  std::string first, second, firstHolder, secondHolder;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    if (a == "--first") {
      if (!value(&first)) return false;
    } else if (a == "--second") {
      if (!value(&second)) return false;
    } else if (a == "--first-holder") {
      if (!value(&firstHolder)) return false;
    } else if (a == "--second-holder") {
      if (!value(&secondHolder)) return false;
    } else if (a == "--only") {
      if (!value(&options->Only)) return false;
    } else if (a == "--keep") {
      if (!value(&options->Keep)) return false;
    } else if (a == "--real-clock") {
      options->RealClock = true;
    } else if (a == "--full-pauses") {
      options->FullPauses = true;
    } else {
      return false;
    }
  }
  if (first.empty() || second.empty()) return false;
  const std::string holder = ThisProgramDirectory() + "/hold_file";
  options->First = ParseProgramCommand(first);
  options->Second = ParseProgramCommand(second);
  options->FirstHolder = ParseProgramCommand(firstHolder.empty() ? holder : firstHolder);
  options->SecondHolder = ParseProgramCommand(secondHolder.empty() ? holder : secondHolder);
  return true;
}

// The board every case starts from: two nodes, today's store with calls of
// every kind the switches choose between, and node 1's caller just gone.
SampleBoardSetup BoardSetup(const std::string& homeText) {
  SampleBoardSetup setup;
  setup.Nodes = 2;
  setup.HighestConference = 2;
  setup.UserTags = {"SYSOP", "REGULAR", "GUEST", "PATRON"};
  setup.HomeText = homeText;
  return setup;
}

std::vector<SampleRecord> EarlierCalls() {
  std::vector<SampleRecord> records(6);
  records[0].UserName = "Anna Schmidt";
  records[0].From = "Hamburg, Germany";
  records[0].UserTag = "PATRON";
  records[0].LogonTime = 905, records[0].LogoffTime = 940;
  records[1].UserName = "Trouble Maker";  // kept out by the exclusion list
  records[1].Node = 2;
  records[1].EcFlag = 'N';
  records[1].Speed = 2400;
  records[1].LogonTime = 1010, records[1].LogoffTime = 1012;
  records[2].UserName = "Bob Miller";
  records[2].Dropped = true;
  records[2].LogonTime = 1100, records[2].LogoffTime = 1141;
  records[3].UserName = "Sam Sysop";
  records[3].UserTag = "SYSOP";
  records[3].Node = 2;
  records[3].LogonTime = 1200, records[3].LogoffTime = 1230;
  records[4].UserName = "Local Caller";
  records[4].From = "Local";
  records[4].Speed = 0;
  records[4].LogonTime = 1300, records[4].LogoffTime = 1305;
  records[5].UserName = "Mary O'Hara";
  records[5].From = "Cork, Ireland";
  records[5].Node = 2;
  records[5].CallCount = 231;
  records[5].LogonTime = 1310, records[5].LogoffTime = 1402;
  return records;
}

void PrepareBoard(const SampleBoard& board) {
  WriteFileBytes(board.StorePath(), StoreBytes(theMoment.Today, EarlierCalls()));
  SampleCaller caller;
  caller.Logon = "14:02";
  caller.Logoff = theMoment.Logoff;
  WriteDoorSys(board, 1, caller);
  WriteActivityLog(board, 1, false);
  SampleCaller second;
  second.Name = "PETER VAN DAM";
  second.Node = 2;
  second.Logoff = theMoment.Logoff;
  WriteDoorSys(board, 2, second);
  WriteActivityLog(board, 2, true);
}

void CutFile(const std::string& path, size_t keep) {
  std::string bytes = ReadFileBytes(path);
  WriteFileBytes(path, bytes.substr(0, std::min(keep, bytes.size())));
}

struct Held {
  std::string Path;          // under the board home
  std::string Mode;          // a hold_file mode
  bool ByOtherKind = false;  // held by the other side's holder (a Linux run against a
                             // Windows holder, and the reverse)
  double LetGoAfter = 0;     // seconds into the run (0: held to its end); such a case
                             // runs at the clock's own pace, so the retries span seconds
};

struct Case {
  std::string Name;
  std::string Arguments;  // the command line after the program name
  std::function<void(const SampleBoard&)> Change = {};
  Held Hold = {};
  int Node = 1;
  bool ByDrive = false;  // directory texts "Z:\<board>\WC\..."
  // The Windows side's VISITLOG_DRIVE_Z (a drive moved to another form of
  // its own path), with ByDrive; empty: none.
  std::string WindowsDriveZ = {};
  // The Windows side sits out a report's pause instead of being ended once
  // the report is out, so that its standard error is compared too.
  bool SitOutReport = false;
};

// Conference 0's display directory given as `text`; the others as built.
void SetDisplayDirText(const SampleBoard& board, const std::string& text) {
  std::vector<std::string> bulletins;
  std::vector<std::string> displays;
  for (int c = 0; c <= 2; ++c) {
    bulletins.push_back(".\\..\\..\\BULLETIN\\C" + std::to_string(c) + "\\");
    displays.push_back(".\\..\\..\\DISPLAY\\C" + std::to_string(c) + "\\");
  }
  displays[0] = text;
  WriteFileBytes(board.Home + "/CONFDESC.DAT", ConfdescBytes(3, bulletins, displays));
}

std::vector<Case> Cases() {
  std::vector<Case> cases = {
      {"no switch", "TODAY"},
      {"quiet", "TODAY -q"},
      {"bulletin directory", "TODAY /b"},
      {"display directory, conference 2", "TODAY /d -c:2"},
      {"conference 1 in the bulletin directory", "TODAY -c:1 /b"},
      {"kill DOOR.SYS", "TODAY -k"},
      {"local log-ons", "TODAY -l"},
      {"dropped carriers posted", "TODAY -p"},
      {"this node only", "TODAY -r"},
      {"this node only, node 2", "TODAY -r -p", {}, {}, 2},
      {"sysop's calls", "TODAY -s"},
      {"every switch", "TODAY /b -c:2 -k -l -p -q -r -s"},
      {"switches in small and capital letters", "today -P -S -L -q"},
      {"no store yet", "TODAY", [](const SampleBoard& b) { std::remove(b.StorePath().c_str()); }},
      {"empty store file", "TODAY",
       [](const SampleBoard& b) { WriteFileBytes(b.StorePath(), ""); }},
      {"yesterday's store", "TODAY",
       [](const SampleBoard& b) {
         WriteFileBytes(b.StorePath(), StoreBytes(theMoment.Yesterday, EarlierCalls()));
       }},
      {"store of 5000 records", "TODAY -l -s",
       [](const SampleBoard& b) {
         std::vector<SampleRecord> many(5000);
         for (size_t k = 0; k < many.size(); ++k) {
           many[k].UserName = "Caller " + std::to_string(k);
           many[k].Node = static_cast<int>(k % 7) + 1;
           many[k].Dropped = k % 5 == 0;
           many[k].Speed = k % 11 == 0 ? 0 : 28800;
           many[k].LogonTime = static_cast<int>(k / 60 % 14) * 100 + static_cast<int>(k % 60);
           many[k].LogoffTime = many[k].LogonTime;
         }
         WriteFileBytes(b.StorePath(), StoreBytes(theMoment.Today, many));
       }},
      {"board named by drive", "TODAY -p", {}, {}, 1, true},
      {"command line: two display names", "TODAY OTHER"},
      {"command line: unknown switch", "TODAY -z"},
      {"command line: conference too high", "TODAY -c:3"},
      {"no display name", ""},
      {"missing MAKEWILD.DAT", "TODAY",
       [](const SampleBoard& b) { std::remove((b.Home + "/MAKEWILD.DAT").c_str()); }},
      {"missing CONFDESC.DAT", "TODAY",
       [](const SampleBoard& b) { std::remove((b.Home + "/CONFDESC.DAT").c_str()); }},
      {"missing DOOR.SYS", "TODAY",
       [](const SampleBoard& b) { std::remove((b.NodeDir(1) + "/DOOR.SYS").c_str()); }},
      {"missing activity log", "TODAY",
       [](const SampleBoard& b) { std::remove((b.Home + "/ACTIVITY.001").c_str()); }},
      {"missing user file", "TODAY",
       [](const SampleBoard& b) { std::remove((b.DataDir + "/ALLUSERS.DAT").c_str()); }},
      {"missing data directory", "TODAY", [](const SampleBoard& b) { RemoveTree(b.DataDir); }},
      {"missing display directory", "TODAY",
       [](const SampleBoard& b) { RemoveTree(b.DisplayDir(0)); }},
      {"cut MAKEWILD.DAT", "TODAY",
       [](const SampleBoard& b) { CutFile(b.Home + "/MAKEWILD.DAT", 170); }},
      {"cut CONFDESC.DAT", "TODAY -c:2",
       [](const SampleBoard& b) { CutFile(b.Home + "/CONFDESC.DAT", 700); }},
      {"cut DOOR.SYS", "TODAY",
       [](const SampleBoard& b) { CutFile(b.NodeDir(1) + "/DOOR.SYS", 60); }},
      {"cut user file", "TODAY",
       [](const SampleBoard& b) { CutFile(b.DataDir + "/ALLUSERS.DAT", 900); }},
      {"store cut inside a record", "TODAY",
       [](const SampleBoard& b) { CutFile(b.StorePath(), 12 + 77 * 4 + 30); }},
      {"store cut inside its header", "TODAY",
       [](const SampleBoard& b) { CutFile(b.StorePath(), 7); }},
      {"store held by another node's update", "TODAY", {}, {"DATA/VISITLOG.DAT", "update"}},
      {"store open for another node's display", "TODAY", {}, {"DATA/VISITLOG.DAT", "display"}},
      {"display file held by its writer", "TODAY", {}, {"DISPLAY/C0/TODAY.BBS", "writer"}},
      {"user file held by a writer", "TODAY", {}, {"DATA/ALLUSERS.DAT", "update"}},
      {"store held by a node of the other kind",
       "TODAY",
       {},
       {"DATA/VISITLOG.DAT", "update", true}},
      {"store open for a display of the other kind",
       "TODAY",
       {},
       {"DATA/VISITLOG.DAT", "display", true}},
      {"display file held by a writer of the other kind",
       "TODAY",
       {},
       {"DISPLAY/C0/TODAY.BBS", "writer", true}},
      {"store let go during the retries", "TODAY", {}, {"DATA/VISITLOG.DAT", "update", false, 0.3}},
      // One board text names the same file on both hosts.
      {"data path with a trailing dot", "TODAY",
       [](const SampleBoard& b) {
         WriteFileBytes(b.Home + "/MAKEWILD.DAT",
                        MakewildBytes(BoardSetup(""), ".\\..\\..\\DATA.\\"));
       }},
      {"display directory in code page 437", "TODAY",
       [](const SampleBoard& b) {
         MakeDirectories(b.Home + "/DISPLAY/M\xc3\x9cLL");  // MÜLL
         SetDisplayDirText(b, ".\\..\\..\\DISPLAY\\M\x9aLL\\");
       }},
      {"board named by drive, moved to its \\\\?\\ path; missing user file",
       "TODAY",
       [](const SampleBoard& b) { std::remove((b.DataDir + "/ALLUSERS.DAT").c_str()); },
       {},
       1,
       true,
       "\\\\?\\Z:\\",
       true},
      {"display file named CON", "CON"},
      {"display file named nul", "nul -q"},
      {"store let go by the other kind during the retries",
       "TODAY",
       {},
       {"DATA/VISITLOG.DAT", "update", true, 0.3}},
  };
  return cases;
}

// The Windows form of a host path under Wine, whose drive Z: is "/".
std::string WineForm(const std::string& hostPath) {
  std::string text = "Z:" + hostPath;
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

void ReplaceAll(std::string* text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (size_t at = text->find(from); at != std::string::npos;
       at = text->find(from, at + to.size())) {
    text->replace(at, from.size(), to);
  }
}

// Output with the board's place written as <board>, in either host's form.
std::string WithoutPlace(std::string text, const std::string& root) {
  ReplaceAll(&text, "\\\\?\\" + WineForm(root), "<board>");
  ReplaceAll(&text, WineForm(root), "<board>");
  ReplaceAll(&text, root, "<board>");
  return text;
}

// The sysop's messages on standard error name host paths in the host's own
// form and give the host's own reason (Windows: "Z:\...\DOOR.SYS: File not
// found", lines ended by CR LF through its C runtime; Linux: "/.../DOOR.SYS:
// No such file or directory"). Compared with those written alike.
std::string InHostNeutralWords(std::string text) {
  ReplaceAll(&text, "\r\n", "\n");
  std::replace(text.begin(), text.end(), '\\', '/');
  static const std::regex kHostReason("(<board>[^: ]*): [^)\n]*\\)");
  return std::regex_replace(text, kHostReason, "$1: <host's reason>)");
}

std::map<std::string, std::string> TreeFiles(const std::string& home) {
  std::map<std::string, std::string> files;
  if (!fs::exists(home)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(home)) {
    const std::string relative = fs::relative(entry.path(), home).string();
    files[relative] =
        entry.is_regular_file() ? ReadFileBytes(entry.path().string()) : "<directory>";
  }
  return files;
}

// The first place two texts differ, shown briefly.
std::string FirstDifference(const std::string& a, const std::string& b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  auto shown = [&](const std::string& s) {
    std::string piece = s.substr(at, 40);
    std::string out;
    for (char c : piece) {
      if (c == '\r')
        out += "\\r";
      else if (c == '\n')
        out += "\\n";
      else if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
        out += hex;
      } else
        out += c;
    }
    return out;
  };
  return "at byte " + std::to_string(at) + " (sizes " + std::to_string(a.size()) + ", " +
         std::to_string(b.size()) + "): \"" + shown(a) + "\" against \"" + shown(b) + "\"";
}

// What a run reported, for the case's line: the report or "no report".
std::string ShortReport(const std::string& out) {
  for (const char* mark : {">>", "ERROR"}) {
    const size_t at = out.find(mark);
    if (at != std::string::npos) return out.substr(at, out.find('\n', at) - at);
  }
  return "no report";
}

bool IsReportComplete(const std::string& out) {
  const size_t end = out.rfind("<<");
  return end != std::string::npos && out.find('\n', end) != std::string::npos;
}

// A run of a case that has not ended by then has hung (the longest, a report
// sat out under Wine, takes some 16 seconds).
constexpr double kRunLimitSeconds = 60;

struct Side {
  std::string Root;
  SampleBoard Board;
  const ProgramCommand* Program = nullptr;
  const ProgramCommand* Holder = nullptr;
  std::unique_ptr<FileHolder> Holding;
  bool EndedAfterReport = false;
};

// One side's board for the case, built and changed as the case says, and
// its run: the case's arguments on the case's node, at the faked moment.
NodeRun PrepareSide(const Case& c, const Options& options, const std::string& root, int number,
                    size_t s, Side* side) {
  side->Root = root + "/case" + std::to_string(number) + (s == 0 ? "/first" : "/second");
  MakeDirectories(side->Root);
  side->Board =
      BuildSampleBoard(side->Root, BoardSetup(c.ByDrive ? WineForm(side->Root) + "\\WC\\" : ""));
  PrepareBoard(side->Board);
  if (c.Change) c.Change(side->Board);
  NodeRun run;
  run.Argv = side->Program->Words;
  if (!c.Arguments.empty()) {
    ProgramCommand words = ParseProgramCommand(c.Arguments);
    run.Argv.insert(run.Argv.end(), words.Words.begin(), words.Words.end());
  }
  run.Directory = side->Board.NodeDir(c.Node);
  if (!options.RealClock || s == 0) {
    std::string fakeTime = theMoment.FakeTime;
    if (c.Hold.LetGoAfter > 0) fakeTime = fakeTime.substr(0, fakeTime.rfind(" x"));
    run.Environment = FaketimeEnvironmentFor(*side->Program, fakeTime);
  }
  run.Environment["WCNODEID"] = std::to_string(c.Node);
  if (c.ByDrive && !side->Program->UnderWine) run.Environment["VISITLOG_DRIVE_Z"] = "/";
  if (c.ByDrive && side->Program->UnderWine && !c.WindowsDriveZ.empty()) {
    run.Environment["VISITLOG_DRIVE_Z"] = c.WindowsDriveZ;
  }
  return run;
}

// A file held stays held for the whole run or until LetGoAfter; each side's
// holder is of its own kind or of the other.
void HoldFiles(const Case& c, std::vector<Side>* sides, std::vector<std::string>* problems) {
  if (c.Hold.Path.empty()) return;
  for (size_t s = 0; s < 2; ++s) {
    Side& side = (*sides)[s];
    const ProgramCommand* holder = c.Hold.ByOtherKind ? (*sides)[1 - s].Holder : side.Holder;
    side.Holding =
        std::make_unique<FileHolder>(*holder, side.Board.Home + "/" + c.Hold.Path, c.Hold.Mode);
    if (!side.Holding->Holds()) problems->push_back("holder: " + side.Holding->Answer());
  }
}

// Both runs started at once and waited for; a run under Wine is ended once
// its report is complete (unless the pauses are to be sat out), and the
// held files are let go after LetGoAfter or at the end.
void RunBothSides(const Case& c, const Options& options, const std::vector<NodeRun>& runs,
                  std::vector<Side>* sides, NodeRunGroup* group) {
  group->Start(runs);
  group->Release();
  std::thread letGo;
  if (c.Hold.LetGoAfter > 0) {
    letGo = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::duration<double>(c.Hold.LetGoAfter));
      for (Side& side : *sides) side.Holding->Release();
    });
  }
  group->Wait(
      [&](size_t i) {
        Side& side = (*sides)[i];
        if (side.Program->UnderWine && !options.FullPauses && !c.SitOutReport &&
            !side.EndedAfterReport && IsReportComplete(group->Results()[i].Out)) {
          side.EndedAfterReport = true;
          group->Kill(i);
        }
      },
      kRunLimitSeconds);
  if (letGo.joinable()) letGo.join();
  for (Side& side : *sides) {
    if (side.Holding) side.Holding->Release();
  }
}

// Once in some thousand starts Wine fails before the program runs (the
// program's banner is always its first output).
bool WineDidNotStart(const std::vector<Side>& sides, const NodeRunGroup& group) {
  for (size_t s = 0; s < 2; ++s) {
    const NodeRunResult& r = group.Results()[s];
    if (sides[s].Program->UnderWine && r.Signal == 0 && r.ExitStatus != 0 && r.Out.empty()) {
      return true;
    }
  }
  return false;
}

// A Linux run's text against a Windows run's: the Linux text as Windows
// writes it.
std::string AsTheOtherWrites(const std::vector<Side>& sides, size_t s, const std::string& text) {
  return !sides[s].Program->UnderWine && sides[1 - s].Program->UnderWine ? AsWindowsText(text)
                                                                         : text;
}

// The exit statuses and both output streams, unless a run was ended after
// its report (then only standard output, as far as it came).
void CompareRuns(const std::vector<Side>& sides, const NodeRunGroup& group,
                 std::vector<std::string>* problems) {
  const NodeRunResult& a = group.Results()[0];
  const NodeRunResult& b = group.Results()[1];
  const bool cut = sides[0].EndedAfterReport || sides[1].EndedAfterReport;
  if (!cut && (a.ExitStatus != b.ExitStatus || a.Signal != b.Signal)) {
    problems->push_back("exit " + std::to_string(a.ExitStatus) + "/" + std::to_string(a.Signal) +
                        " against " + std::to_string(b.ExitStatus) + "/" +
                        std::to_string(b.Signal));
  }
  for (const NodeRunResult* r : {&a, &b}) {
    if (r->ExitStatus == 127) problems->push_back("a program could not be started: " + r->Err);
  }
  const std::string outA = AsTheOtherWrites(sides, 0, WithoutPlace(a.Out, sides[0].Root));
  const std::string outB = AsTheOtherWrites(sides, 1, WithoutPlace(b.Out, sides[1].Root));
  if (outA != outB) problems->push_back("standard output " + FirstDifference(outA, outB));
  const std::string errA =
      InHostNeutralWords(AsTheOtherWrites(sides, 0, WithoutPlace(a.Err, sides[0].Root)));
  const std::string errB =
      InHostNeutralWords(AsTheOtherWrites(sides, 1, WithoutPlace(b.Err, sides[1].Root)));
  if (!cut && errA != errB) problems->push_back("standard error " + FirstDifference(errA, errB));
}

// Every file of both board trees, byte for byte.
void CompareBoards(const Case& c, const std::vector<Side>& sides,
                   std::vector<std::string>* problems) {
  std::map<std::string, std::string> filesA = TreeFiles(sides[0].Board.Home);
  std::map<std::string, std::string> filesB = TreeFiles(sides[1].Board.Home);
  std::set<std::string> names;
  for (const auto& [name, bytes] : filesA) names.insert(name);
  for (const auto& [name, bytes] : filesB) names.insert(name);
  for (const std::string& name : names) {
    auto inA = filesA.find(name);
    auto inB = filesB.find(name);
    if (inA == filesA.end() || inB == filesB.end()) {
      problems->push_back(name + " only in the " + (inA == filesA.end() ? "second" : "first") +
                          " board");
    } else if (inA->second != inB->second &&
               !(c.ByDrive && (name == "MAKEWILD.DAT" || name == "CONFDESC.DAT"))) {
      // (Named by drive, the two boards' directory texts name their own trees.)
      problems->push_back(name + " differs " + FirstDifference(inA->second, inB->second));
    }
  }
}

// Runs one case on both sides and says what differs (empty: nothing).
std::vector<std::string> RunCase(const Case& c, const Options& options, const std::string& root,
                                 int number, std::string* report, bool* wineDidNotStart) {
  std::vector<Side> sides(2);
  sides[0].Program = &options.First;
  sides[1].Program = &options.Second;
  sides[0].Holder = &options.FirstHolder;
  sides[1].Holder = &options.SecondHolder;
  std::vector<NodeRun> runs;
  for (size_t s = 0; s < 2; ++s)
    runs.push_back(PrepareSide(c, options, root, number, s, &sides[s]));
  std::vector<std::string> problems;
  HoldFiles(c, &sides, &problems);
  NodeRunGroup group;
  RunBothSides(c, options, runs, &sides, &group);
  *wineDidNotStart = WineDidNotStart(sides, group);
  if (group.TimedOut()) {
    problems.push_back("a run had not ended after " + std::to_string(int(kRunLimitSeconds)) +
                       " seconds");
  }
  *report = ShortReport(group.Results()[0].Out);
  CompareRuns(sides, group, &problems);
  CompareBoards(c, sides, &problems);
  return problems;
}

// The share checks: a node of one kind holds the caller store or the display
// file, and a node of the other kind (or the same) tries it.
struct ShareCheck {
  std::string HeldMode;
  std::string TriedMode;
  std::string Expected;  // "held" or "refused 70"
};

const std::vector<ShareCheck> kShareChecks = {
    {"update", "update", "refused 70"},  // a second node's update waits
    {"update", "reader", "refused 70"},  // the wait test waits
    {"update", "display", "held"},       // the display read never waits
    {"update", "writer", "refused 70"},  // nor may it be emptied
    {"reader", "reader", "held"},        // wait tests share
    {"reader", "update", "refused 70"},
    {"display", "update", "held"},       // a display blocks no update
    {"writer", "writer", "refused 70"},  // the display file's writer
    {"writer", "display", "held"},
};

int RunShareChecks(const Options& options, const std::string& root, int* failed) {
  struct Kind {
    const char* Name;
    const ProgramCommand* Holder;
  };
  const Kind kinds[] = {{"first", &options.FirstHolder}, {"second", &options.SecondHolder}};
  const std::string dir = root + "/share";
  MakeDirectories(dir);
  int passed = 0;
  for (const Kind& holder : kinds) {
    for (const Kind& other : kinds) {
      for (const ShareCheck& check : kShareChecks) {
        const std::string path = dir + "/VISITLOG.DAT";
        WriteFileBytes(path, StoreBytes(theMoment.Today, EarlierCalls()));
        std::string answer;
        bool untouched = true;  // a refused open changes nothing (a writer empties nothing)
        {
          FileHolder held(*holder.Holder, path, check.HeldMode);
          const std::string before = ReadFileBytes(path);
          FileHolder tried(*other.Holder, path, check.TriedMode);
          answer = held.Holds() ? tried.Answer() : "holder: " + held.Answer();
          if (!tried.Holds()) untouched = ReadFileBytes(path) == before;
        }
        // Once both let go, the file is free again for an update.
        FileHolder after(*other.Holder, path, "update");
        const bool sound = answer == check.Expected && after.Holds() && untouched;
        std::printf("share: %s holds %s, %s tries %s: %s%s\n", holder.Name, check.HeldMode.c_str(),
                    other.Name, check.TriedMode.c_str(), answer.c_str(),
                    sound ? ""
                          : ("  <-- expected " + check.Expected +
                             (after.Holds() ? "" : ", and not free afterwards") +
                             (untouched ? "" : ", and the refused open changed the file"))
                                .c_str());
        if (sound) {
          ++passed;
        } else {
          ++*failed;
        }
      }
    }
  }
  return passed;
}

// Every case and the share checks; the exit status.
int CompareHosts(const Options& options) {
  for (const ProgramCommand* command :
       {&options.First, &options.Second, &options.FirstHolder, &options.SecondHolder}) {
    const std::string missing = MissingProgramFile(*command);
    if (!missing.empty()) {
      std::fprintf(stderr, "compare_hosts: no program at %s\n", missing.c_str());
      return 2;
    }
    if (!StartWineServices(*command)) {
      std::fprintf(stderr, "compare_hosts: Wine does not start (%s)\n", command->Words[0].c_str());
      return 2;
    }
  }
  TempTree tree("compare-hosts");
  std::string root = tree.Path();
  if (!options.Keep.empty()) {
    root = fs::absolute(options.Keep).lexically_normal().string();
    MakeDirectories(root);
  }
  int passed = 0;
  int failed = 0;
  const auto start = std::chrono::steady_clock::now();
  const std::vector<Case> cases = Cases();
  for (size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    if (!options.Only.empty() && c.Name.find(options.Only) == std::string::npos) continue;
    if (options.RealClock) theMoment = RealMoment();
    const auto caseStart = std::chrono::steady_clock::now();
    std::string report;
    bool wineDidNotStart = false;
    std::vector<std::string> problems =
        RunCase(c, options, root, static_cast<int>(k + 1), &report, &wineDidNotStart);
    if (wineDidNotStart) {
      std::printf("Wine did not start the program; the case once more: %s\n", c.Name.c_str());
      RemoveTree(root + "/case" + std::to_string(k + 1));
      problems = RunCase(c, options, root, static_cast<int>(k + 1), &report, &wineDidNotStart);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - caseStart).count();
    if (problems.empty()) {
      ++passed;
      std::printf("same: %s (%.2f s): %s\n", c.Name.c_str(), seconds, report.c_str());
    } else {
      ++failed;
      std::printf("DIFFERENT: %s\n", c.Name.c_str());
      for (const std::string& p : problems) std::printf("    %s\n", p.c_str());
    }
    std::fflush(stdout);
  }
  if (options.Only.empty() || std::string("share").find(options.Only) != std::string::npos) {
    passed += RunShareChecks(options, root, &failed);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("compare_hosts: %d passed, %d failed (%.1f s)\n", passed, failed, seconds);
  if (!options.Keep.empty()) std::printf("boards kept in %s\n", root.c_str());
  return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    return CompareHosts(options);
  } catch (const std::exception& e) {
    // A board that cannot be made or read: said in one line, not as an abort.
    std::fprintf(stderr, "compare_hosts: %s\n", e.what());
    return 2;
  }
}
