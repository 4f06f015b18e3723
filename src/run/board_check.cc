#include "run/board_check.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/error_handling.h"
#include "base/file_names.h"
#include "base/run_options.h"
#include "base/run_outcome.h"
#include "base/text_rules.h"
#include "board/bbs_config.h"
#include "board/calendar.h"
#include "board/conference_dirs.h"
#include "board/exclusion_list.h"
#include "board/user_file.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/failure.h"
#include "platform/time_zone.h"
#include "run/command_line.h"
#include "store/caller_capture.h"
#include "store/store_format.h"

namespace visitlog {

namespace {

// Bytes of MAKEWILD.DAT a run reads: up to the highest conference's two bytes.
constexpr int64_t kMakewildBytesRead = makewild::kHighestConferenceOffset + 2;

struct Checker {
  CheckReport Report;

  void Fact(const std::string& label, const std::string& text) {
    std::string line = label;
    if (line.size() < 22) line.resize(22, ' ');
    Report.Lines.push_back(line + text);
  }
  void Problem(const std::string& what, const std::string& fix) {
    Report.Problems.push_back("PROBLEM: " + what + "; fix: " + fix);
  }
};

// "<host path>" for a DOS path, or what stops it, with the problem noted.
std::string HostPathOf(std::string_view dosPath, bool* ok, std::string* why) {
  std::string host;
  const FileFailure failure = ResolveDosPath(dosPath, &host);
  *ok = !failure;
  if (why != nullptr) *why = failure.Reason;
  return *ok ? HostPathForPeople(host) : failure.HostPath + " (" + failure.Reason + ")";
}

// Opens the file for reading and closes it again: the empty failure with
// *hostPath the file's host path, or the failure of the open, its host path
// and reason also in *hostPath and *reason.
FileFailure TryReading(std::string_view dosPath, std::string* hostPath, std::string* reason) {
  DosFile probe;
  FileFailure failure = OpenDosFile(dosPath, ShareMode::ReadDenyNone, &probe);
  if (failure) {
    *hostPath = failure.HostPath;
    *reason = failure.Reason;
  } else {
    *hostPath = HostPathForPeople(probe.HostPath);
    CloseDosFile(&probe);
  }
  return failure;
}

int64_t LengthOf(std::string_view dosPath) {
  DosFile file;
  int64_t length = -1;
  if (!OpenDosFile(dosPath, ShareMode::ReadDenyNone, &file)) {
    FileLength(file, &length);
    CloseDosFile(&file);
  }
  return length;
}

// Runs one of the run's own readers; a report it would show is taken down
// instead and handed back ("" when the reader got through).
template <typename Reader>
std::string UnderCheck(Reader reader) {
  RunOutcome& outcome = TheRunOutcome();
  outcome.Report.clear();
  outcome.ReportFailure = {};
  try {
    reader();
  } catch (const RunEnded&) {
    const std::string text = outcome.Report + FailurePlaceText(outcome.ReportFailure);
    return text.empty() ? std::string("the run would end here") : text;
  }
  return "";
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

void CheckDirectory(Checker& c, const std::string& label, const std::string& dosText,
                    const std::string& setting, bool problemWhenMissing) {
  std::string host;
  const FileFailure missing = FindDosDirectory(dosText.empty() ? "." : dosText, &host);
  const bool ok = !missing;
  const std::string& why = missing.Reason;
  host = ok ? HostPathForPeople(host) : missing.HostPath + " (" + why + ")";
  c.Fact(label, Quoted(dosText) + " -> " + host);
  if (ok || !problemWhenMissing) return;
  const std::string drive(1, DriveLetterOf(dosText));
  if (why.find("is not mapped") != std::string::npos) {
    c.Problem(
        label + " " + Quoted(dosText) + " lies on a drive that is not mapped",
        "set " + DriveSettingName(drive[0]) + " to the host directory of drive " + drive + ":");
  } else if (why.find("is not there") != std::string::npos) {
    c.Problem(
        label + " " + Quoted(dosText) + " lies on drive " + drive + ":, which is not there",
        "connect drive " + drive + ": for the account that runs the board, or correct " + setting);
  } else {
    c.Problem(label + " " + Quoted(dosText) + " does not exist on this host (" + host + ")",
              "create that directory, or correct " + setting);
  }
}

void CheckDriveMappings(Checker& c, const BbsConfig& config) {
  std::string seen;
  for (const std::string* dirText : {&config.DataPath, &config.BulletinDir, &config.DisplayDir}) {
    char drive = DriveLetterOf(*dirText);
    if (drive == 0 || seen.find(drive) != std::string::npos) continue;
    seen += drive;
    const char* mapped = std::getenv(DriveSettingName(drive).c_str());
    // A host with drive letters of its own (Windows) uses its drive when
    // there is no setting; elsewhere the drive is missing.
    std::string host;
    const bool resolves = !FindDosDirectory(std::string(1, drive) + ":\\", &host);
    std::string text;
    if (mapped != nullptr && *mapped != '\0') {
      text = std::string(mapped) + " (" + DriveSettingName(drive) + ")";
    } else if (resolves) {
      text = "the host's own " + host + " (" + DriveSettingName(drive) + " is not set)";
    } else {
      text = "not mapped (" + DriveSettingName(drive) + " is not set)";
    }
    c.Fact(std::string("drive ") + drive + ":", text);
  }
  if (seen.empty()) c.Fact("drives", "no directory names a drive letter; none needs a mapping");
}

std::string Calls(int64_t count) {
  return std::to_string(count) + (count == 1 ? " call" : " calls");
}

void CheckDropFile(Checker& c, const FileNames& names, const LocalDateTime& now) {
  const std::string dosPath = std::string(kCurrentPrefix) + names.DropFile;
  std::string host;
  std::string reason;
  if (TryReading(dosPath, &host, &reason)) {
    c.Fact(names.DropFile, host + ": " + reason);
    c.Problem("no " + names.DropFile + " in the current directory (" + host +
                  "): a run now records no caller",
              "run visitlog in the node's work directory, where the board writes " +
                  names.DropFile + ", right after the call");
    return;
  }
  DropFileCall call;
  std::string failure = UnderCheck([&] { call = ReadDropFileCall(names, now); });
  if (!failure.empty()) {
    c.Fact(names.DropFile, host + ": cannot be read");
    c.Problem(failure, "the board writes " + names.DropFile +
                           " anew for every call; a short or damaged one is not the board's own");
    return;
  }
  const std::string hostTime = TwoDigits(now.Hour) + ":" + TwoDigits(now.Minute);
  const std::string zone = TimeZoneInUse();
  switch (call.Result) {
    case CallerResult::NoCaller:
      c.Fact(names.DropFile, host + ": names no caller (empty user name line)");
      break;
    case CallerResult::Stale:
      c.Fact(names.DropFile, host + ": caller " + call.Record.UserName + ", log-off " +
                                 call.LogoffLine + "; host time " + hostTime + " in " + zone);
      c.Problem("a run now would not record " + call.Record.UserName + ": the log-off time " +
                    call.LogoffLine + " is more than 2 minutes before the host's time " + hostTime +
                    " (" + zone + ")",
                "let the board start visitlog right after each call, and " + TimeZoneAdvice() +
                    " when the host keeps another one");
      break;
    default:
      c.Fact(names.DropFile, host + ": caller " + call.Record.UserName + ", log-off " +
                                 call.LogoffLine + "; host time " + hostTime + " in " + zone +
                                 "; a run now would record the caller");
      break;
  }
}

void CheckStore(Checker& c, const BbsConfig& config, const FileNames& names, int32_t dayKey) {
  const std::string dosPath = config.DataPath + names.StoreFile;
  std::string host;
  std::string reason;
  if (TryReading(dosPath, &host, &reason)) {
    c.Fact(names.StoreFile, host + ": " + reason + "; a run starts it afresh");
    return;
  }
  DosFile file;
  HeaderBytes bytes{};
  size_t got = 0;
  int64_t length = 0;
  if (!OpenDosFile(dosPath, ShareMode::ReadDenyNone, &file)) {
    ReadAt(file, 0, bytes, &got);
    FileLength(file, &length);
    CloseDosFile(&file);
  }
  const StoreHeader header = DecodeStoreHeader(bytes);
  const int64_t room = length > static_cast<int64_t>(kStoreHeaderSize)
                           ? (length - static_cast<int64_t>(kStoreHeaderSize)) /
                                 static_cast<int64_t>(kCallerRecordSize)
                           : 0;
  if (header.Version != kStoreVersion || header.DayKey != dayKey) {
    c.Fact(names.StoreFile,
           host + ": day " + std::to_string(header.DayKey) + ", " + Calls(header.RecordCount) +
               "; not today's: a run starts it afresh for " + std::to_string(dayKey));
    return;
  }
  std::string text =
      host + ": today (" + std::to_string(dayKey) + "), " + Calls(header.RecordCount);
  const bool miscounted = header.RecordCount < 0 || header.RecordCount > room;
  if (miscounted && room > INT32_MAX) {
    c.Fact(names.StoreFile, text);
    c.Problem(names.StoreFile + " holds " + std::to_string(room) +
                  " whole records, more than its count can number: a run reports it as too "
                  "large (error 61)",
              "move " + host + " away; the next run starts a new store");
    return;
  }
  if (miscounted) {
    text += "; the file holds " + std::to_string(room) + " whole records, and a run keeps those";
  }
  c.Fact(names.StoreFile, text);
}

void CheckExclusions(Checker& c, const FileNames& names) {
  const std::string dosPath = std::string(kHomePrefix) + names.ExclusionFile;
  std::string host;
  std::string reason;
  if (const FileFailure failure = TryReading(dosPath, &host, &reason)) {
    if (failure.Number == kFileNotFound || failure.Number == kPathNotFound) {
      c.Fact(names.ExclusionFile, host + ": " + reason + "; nobody is left out by name");
      return;
    }
  }
  // Read as a run reads it, repeating a refusal by another process.
  ResetRetryCounter();
  std::string notRead;
  const ExclusionList list = LoadExclusionList(names, &notRead);
  if (!notRead.empty()) {
    c.Fact(names.ExclusionFile, "not read: " + notRead);
    c.Problem("exclusion list not read: " + notRead + "; a run would list the callers it names",
              "let the program that holds " + names.ExclusionFile +
                  " go, or give the door's user read access to it");
    if (list.Count == 0) return;
  } else {
    c.Fact(names.ExclusionFile,
           host + ": " + std::to_string(list.Count) + (list.Count == 1 ? " entry" : " entries"));
  }
  for (int i = 0; i < list.Count; ++i) c.Fact("", RightTrimBlanks(list.Entries[i]));
}

void CheckBoardFile(Checker& c, const std::string& name, const std::string& dosPath,
                    const std::string& whenMissing = "") {
  std::string host;
  std::string reason;
  if (!TryReading(dosPath, &host, &reason)) {
    c.Fact(name, host + ": readable");
  } else {
    c.Fact(name, host + ": " + reason + whenMissing);
  }
}

}  // namespace

CheckReport CheckBoard(std::string_view boardLine, const LocalDateTime& now) {
  Checker c;
  TakeDownReports(true);
  const FileNames names = LoadFileNames();

  std::string line = PrepareCommandLine(boardLine);
  if (line.empty()) line = "TODAY";
  RunOptions options;
  if (int error = ParseCommandLine(line, &options)) {
    c.Problem("the command line " + Quoted(line) + " gives the error \"" +
                  std::string(CommandLineMessage(error)) + "\"",
              "correct the door's command line (visitlog --help lists the switches)");
    TakeDownReports(false);
    return c.Report;
  }
  c.Fact("command line", Quoted(line) + ": display file " + options.DisplayName + ".BBS in the " +
                             (options.UseBulletinDir ? "bulletin" : "display") +
                             " directory of conference " + std::to_string(options.Conference));

  bool homeOk = false;
  c.Fact("board home", HostPathOf(kHomePrefix, &homeOk, nullptr));

  const std::string configPath = std::string(kHomePrefix) + names.ConfigFile;
  CheckBoardFile(c, names.ConfigFile, configPath);
  BbsConfig config;
  std::string failure = UnderCheck([&] { config = ReadBbsConfig(names); });
  if (!failure.empty()) {
    const int64_t length = LengthOf(configPath);
    if (length < 0) {
      c.Problem(failure,
                "start visitlog in the node's work directory, two levels below the "
                "board home that holds " +
                    names.ConfigFile + " (WC\\NODES\\NODE1)");
    } else {
      c.Problem(failure, names.ConfigFile + " holds " + std::to_string(length) +
                             " bytes and a run reads " + std::to_string(kMakewildBytesRead) +
                             ": copy the board's own file again");
    }
    TakeDownReports(false);
    return c.Report;
  }
  c.Fact("  board name", Quoted(config.BoardName));
  c.Fact("  sysop", Quoted(config.SysopName));
  c.Fact("  node byte", std::to_string(config.NodeNumber));
  c.Fact("  highest conference", std::to_string(config.HighestConference));
  if (CheckConferenceBound(options.Conference, config.HighestConference) != 0) {
    c.Problem("conference " + std::to_string(options.Conference) +
                  " is above the board's highest conference " +
                  std::to_string(config.HighestConference) + " (or above 1000)",
              "give the door an existing conference with -c:");
    TakeDownReports(false);
    return c.Report;
  }

  CheckBoardFile(c, names.ConferenceFile, std::string(kHomePrefix) + names.ConferenceFile);
  failure = UnderCheck([&] { ReadConferenceDirs(options.Conference, names, &config); });
  if (!failure.empty()) {
    c.Problem(failure, names.ConferenceFile + " holds no record for conference " +
                           std::to_string(options.Conference) +
                           ": choose another with -c: or copy the board's own file again");
    TakeDownReports(false);
    return c.Report;
  }
  CheckDirectory(c, "data directory", config.DataPath, "the data path in the board's setup", true);
  CheckDirectory(c, "bulletin directory", config.BulletinDir,
                 "the conference's bulletin directory in the board's setup",
                 options.UseBulletinDir);
  CheckDirectory(c, "display directory", config.DisplayDir,
                 "the conference's display directory in the board's setup", options.UseDisplayDir);
  CheckDriveMappings(c, config);
  const std::string& directory = options.UseBulletinDir ? config.BulletinDir : config.DisplayDir;
  bool displayOk = false;
  c.Fact("display file", HostPathOf(directory + options.DisplayName + ".BBS", &displayOk, nullptr));
  if (NamesDosDevice(options.DisplayName)) {
    c.Problem(options.DisplayName +
                  ".BBS is a device's name on DOS and Windows, not a file's: a "
                  "run reports it (error 75)",
              "give the door another display name");
  }

  const char* wcnodeid = std::getenv("WCNODEID");
  // Whether the setting gives the node: it replaces any number it is given.
  BbsConfig low;
  BbsConfig high;
  low.NodeNumber = 1;
  high.NodeNumber = 2;
  ResolveNodeNumber(wcnodeid, &low);
  ResolveNodeNumber(wcnodeid, &high);
  ResolveNodeNumber(wcnodeid, &config);
  if (low.NodeNumber == high.NodeNumber) {
    c.Fact("node", std::to_string(config.NodeNumber) + " (from WCNODEID=" + wcnodeid + ")");
  } else {
    c.Fact("node",
           std::to_string(config.NodeNumber) + " (from " + names.ConfigFile +
               (wcnodeid == nullptr ? "; WCNODEID is not set)"
                                    : "; WCNODEID=" + std::string(wcnodeid) + " gives no node)"));
  }

  CheckDropFile(c, names, now);
  CheckBoardFile(c, names.UserFile, config.DataPath + names.UserFile);
  CheckBoardFile(c, ActivityLogName(names, config.NodeNumber),
                 std::string(kHomePrefix) + ActivityLogName(names, config.NodeNumber),
                 "; the caller is recorded as not dropped");
  const int32_t dayKey = BuildCalendarDate(now.Year, now.Month, now.Day).DayKey;
  CheckStore(c, config, names, dayKey);
  CheckExclusions(c, names);
  TakeDownReports(false);
  return c.Report;
}

int RunBoardCheck(std::string_view boardLine) {
  const CheckReport report = CheckBoard(boardLine, LocalNow());
  ConsoleWrite(std::string(kTitleText) + ": what a run here would use (nothing is written)");
  ConsoleLineEnd();
  for (const std::string& line : report.Lines) {
    ConsoleWrite(line);
    ConsoleLineEnd();
  }
  if (report.Problems.empty()) {
    ConsoleWrite("No problem found.");
    ConsoleLineEnd();
  }
  for (const std::string& line : report.Problems) {
    ConsoleWrite(line);
    ConsoleLineEnd();
  }
  ConsoleFinish();
  return report.Problems.empty() ? 0 : 1;
}

}  // namespace visitlog
