#include "run/board_check.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/error_handling.h"
#include "base/file_names.h"
#include "base/run_options.h"
#include "base/run_outcome.h"
#include "base/text_rules.h"
#include "board/activity_log.h"
#include "board/bbs_config.h"
#include "board/calendar.h"
#include "board/conference_dirs.h"
#include "board/exclusion_list.h"
#include "board/user_file.h"
#include "bulletin/display_file.h"
#include "platform/cp437.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/failure.h"
#include "platform/host_text.h"
#include "platform/run_log.h"
#include "platform/time_zone.h"
#include "platform/wait_bound.h"
#include "run/command_line.h"
#include "store/caller_capture.h"
#include "store/caller_store.h"
#include "store/capture_outcome.h"
#include "store/day_archive.h"
#include "store/store_format.h"
#include "store/two_minute_rule.h"

namespace visitlog {

namespace {

// Bytes of MAKEWILD.DAT a run reads: up to the highest conference's two bytes.
constexpr int64_t kMakewildBytesRead = makewild::kHighestConferenceOffset + 2;

struct Checker {
  CheckReport Report;

  // A check reads as a run reads, opens nothing for writing and breaks
  // nobody's lease.
  Checker() { LookWithoutBreaking(true); }
  ~Checker() { LookWithoutBreaking(false); }
  Checker(const Checker&) = delete;
  Checker& operator=(const Checker&) = delete;

  void Fact(const std::string& label, const std::string& text) {
    std::string line = label;
    // Short labels are padded to 22 columns so the texts line up: "node" gets 18 blanks. A label
    // of 22 characters or more is kept whole, and an empty one makes an indented line that
    // continues the fact above.
    if (line.size() < 22) line.resize(22, ' ');
    Report.Lines.push_back(line + text);
  }
  void Problem(const std::string& what, const std::string& fix) {
    Report.Problems.push_back("PROBLEM: " + what + "; fix: " + fix);
  }
  void Note(const std::string& what) { Report.Notes.push_back("NOTE: " + what); }
};

// The report is host text (UTF-8 on POSIX hosts), as host paths are: a
// board's own text (code page 437) is turned into it where it goes in.
std::string Board(std::string_view text) {
  return Cp437ToUtf8(text);
}

// Counts a missing directory on the way as well as a missing file. CheckStore has to tell the two
// apart, so it compares the numbers itself.
bool IsMissing(const FileFailure& failure) {
  return failure.Number == kFileNotFound || failure.Number == kPathNotFound;
}

// "<host path>" for a DOS path, or what stops it, with the problem noted.
std::string HostPathOf(std::string_view dosPath, bool* ok, std::string* why) {
  std::string host;
  const FileFailure failure = ResolveDosPath(dosPath, &host);
  *ok = !failure;
  // A caller that needs only the text may pass null for `why`; `ok` is written on every call and
  // must point to a bool.
  if (why != nullptr) *why = failure.Reason;
  return *ok ? HostPathForPeople(host) : failure.HostPath + " (" + failure.Reason + ")";
}

// Opens the file for reading and closes it again: the empty failure with
// *hostPath the file's host path, or the failure of the open, its host path
// and reason also in *hostPath and *reason. A file another process holds
// now in a way a read would disturb (a lease the open would break) is not
// opened: *held tells, and the failure says so.
FileFailure TryReading(std::string_view dosPath, std::string* hostPath, std::string* reason,
                       bool* held = nullptr) {
  bool heldNow = false;
  FileFailure failure = ProbeDosFile(dosPath, ShareMode::ReadDenyNone, &heldNow);
  if (held != nullptr) *held = heldNow;
  if (!heldNow) {
    DosFile probe;
    failure = OpenDosFile(dosPath, ShareMode::ReadDenyNone, &probe);
    if (!failure) {
      *hostPath = HostPathForPeople(probe.HostPath);
      CloseDosFile(&probe);
      return failure;
    }
  }
  *hostPath = failure.HostPath;
  *reason = failure.Reason;
  return failure;
}

// The note for a board file another process holds now: a run waits for it.
void NoteHeld(Checker& c, const std::string& name) {
  c.Note(name +
         " is held by another process now: a run waits until it lets go; the check "
         "leaves it alone");
}

// Gives -1 when the file cannot be opened, so an empty file (0) stays distinct from an unreadable
// one. CheckBoard chooses between its fixes by that sign.
int64_t LengthOf(std::string_view dosPath) {
  DosFile file;
  int64_t length = -1;
  if (!OpenDosFile(dosPath, ShareMode::ReadDenyNone, &file)) {
    FileLength(file, &length);
    CloseDosFile(&file);
  }
  return length;
}

// Runs one of the run's own readers; the report that ends it, which a check
// never shows, is handed back ("" when the reader got through).
template <typename Reader>
std::string UnderCheck(Reader reader) {
  RunOutcome& outcome = TheRunOutcome();
  outcome.Report.clear();
  outcome.ReportFailure = {};
  try {
    reader();
  } catch (const RunEnded&) {
    const std::string text = Board(outcome.Report) + FailurePlaceText(outcome.ReportFailure);
    return text.empty() ? std::string("the run would end here") : text;
  }
  return "";
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// Something else in a board file's place: a directory, a FIFO or a device.
bool IsNotAFile(const FileFailure& failure) {
  return failure.Number == kPathFileAccess;
}

// What stops this account with a board file, for a problem's text: " (host
// path ...: reason)", whose reason tells when it is no file, else that this
// account cannot `verb` it.
std::string WhyNot(const FileFailure& failure, const std::string& verb) {
  return FailurePlaceText(failure) + (IsNotAFile(failure) || IsMissing(failure)
                                          ? ""
                                          : " cannot be " + verb + " by this account");
}

// The one fix for a path on a drive letter this host does not map ("" for
// any other failure): every problem it causes is mended by the setting.
std::string UnmappedDriveFix(const FileFailure& failure, std::string_view dosText) {
  if (failure.Reason.find("is not mapped") == std::string::npos) return "";
  const char drive = DriveLetterOf(dosText);
  if (drive == 0) return "";
  return "set " + DriveSettingName(drive) + " to the host directory of drive " +
         std::string(1, drive) + ":";
}

// The fix for a file this account may not write: on Windows a Read-only
// attribute is its own cause.
std::string WriteFix(const FileFailure& failure, const std::string& otherwise) {
  if (failure.Reason.find("Read-only attribute") != std::string::npos) {
    return "clear the file's Read-only attribute (attrib -r " + failure.HostPath + ")";
  }
  return otherwise;
}

// The fix for a board file that is not a regular file: the board's own
// file in its place.
std::string PutTheBoardsOwn(const std::string& name) {
  return "put the board's own " + name +
         " in the place of the directory, FIFO or device of that name";
}

// Returns whether the directory is there.
bool CheckDirectory(Checker& c, const std::string& label, const std::string& dosText,
                    const std::string& setting, bool problemWhenMissing) {
  std::string host;
  const FileFailure missing = FindDosDirectory(dosText.empty() ? "." : dosText, &host);
  const bool ok = !missing;
  const std::string& why = missing.Reason;
  host = ok ? HostPathForPeople(host) : missing.HostPath + " (" + why + ")";
  c.Fact(label, Quoted(Board(dosText)) + " -> " + host);
  if (ok || !problemWhenMissing) return ok;
  const std::string drive(1, DriveLetterOf(dosText));
  if (why.find("is not mapped") != std::string::npos) {
    c.Problem(
        label + " " + Quoted(Board(dosText)) + " lies on a drive that is not mapped",
        "set " + DriveSettingName(drive[0]) + " to the host directory of drive " + drive + ":");
  } else if (why.find("is not there") != std::string::npos) {
    c.Problem(
        label + " " + Quoted(Board(dosText)) + " lies on drive " + drive + ":, which is not there",
        "connect drive " + drive + ": for the account that runs the board, or correct " + setting);
  } else {
    c.Problem(label + " " + Quoted(Board(dosText)) + " does not exist on this host (" + host + ")",
              "create that directory, or correct " + setting);
  }
  return false;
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
      text = HostTextForPeople(mapped) + " (" + DriveSettingName(drive) + ")";
    } else if (resolves) {
      text = "the host's own " + host + " (" + DriveSettingName(drive) + " is not set)";
    } else {
      text = "not mapped (" + DriveSettingName(drive) + " is not set)";
    }
    c.Fact(std::string("drive ") + drive + ":", text);
  }
  if (seen.empty()) c.Fact("drives", "no directory names a drive letter; none needs a mapping");
}

// Whether a host path a DOS text resolved to lies on a network share, as it
// stands or in its absolute form (Windows knows a drive's kind by its letter).
bool ResolvedOnShare(const std::string& host) {
  return IsOnShare(host) || IsOnShare(HostPathForPeople(host));
}

// A board home on a share whose data or display directory names a drive
// letter that resolves to this machine's own disk: this node would keep a
// store or display file of its own, apart from the board's other nodes.
void CheckSharedHome(Checker& c, const BbsConfig& config, const RunOptions& options) {
  std::string home;
  if (ResolveDosPath(kHomePrefix, &home) || !ResolvedOnShare(home)) return;
  const struct {
    const char* Label;
    const std::string* Text;
    const char* Kept;
  } directories[] = {
      {"data directory", &config.DataPath, "caller store"},
      {options.UseBulletinDir ? "bulletin directory" : "display directory",
       options.UseBulletinDir ? &config.BulletinDir : &config.DisplayDir, "display file"},
  };
  for (const auto& d : directories) {
    const char drive = DriveLetterOf(*d.Text);
    std::string host;
    if (drive == 0 || FindDosDirectory(*d.Text, &host) || ResolvedOnShare(host)) continue;
    c.Problem("the board home " + HostPathForPeople(home) + " is on a share, and the " + d.Label +
                  " " + Quoted(Board(*d.Text)) + " is this machine's own " +
                  HostPathForPeople(host) + ": this node would keep a " + d.Kept +
                  " of its own, apart from the board's",
              "set " + DriveSettingName(drive) + " to the share's directory for drive " +
                  std::string(1, drive) + ": (the board machine's " + std::string(1, drive) +
                  ":\\ as this machine reaches it)");
  }
}

std::string Calls(int64_t count) {
  return std::to_string(count) + (count == 1 ? " call" : " calls");
}

// DOOR.SYS as a run would read it now. No DOOR.SYS is the state between
// calls under -k, and a stale one a call already past: notes, since no run
// fails or loses a caller by them. The call, for the store's look.
DropFileCall CheckDropFile(Checker& c, const FileNames& names, const LocalDateTime& now) {
  DropFileCall call;
  call.Result = CallerResult::NotReached;
  const std::string dosPath = std::string(kCurrentPrefix) + names.DropFile;
  std::string host;
  std::string reason;
  bool held = false;
  if (const FileFailure failure = TryReading(dosPath, &host, &reason, &held)) {
    c.Fact(names.DropFile, host + ": " + reason);
    if (held) {
      NoteHeld(c, names.DropFile);
    } else if (IsMissing(failure)) {
      c.Note("no " + names.DropFile + " in the current directory (" + host +
             "): a run now records no caller. Between calls, under -k, that is as it should "
             "be; else start visitlog in the node's work directory, where the board writes " +
             names.DropFile);
    } else {
      c.Problem("a run now would end with the error-line report 10070: " + names.DropFile +
                    WhyNot(failure, "opened"),
                IsNotAFile(failure) ? "move what is there away: the board writes " +
                                          names.DropFile + " anew for every call"
                                    : "let the board's account read " + names.DropFile +
                                          ", which the board writes for every call");
    }
    return call;
  }
  std::string failure = UnderCheck([&] { call = ReadDropFileCall(names, now); });
  if (!failure.empty()) {
    call.Result = CallerResult::NotReached;
    c.Fact(names.DropFile, host + ": cannot be read");
    c.Problem(failure, "the board writes " + names.DropFile +
                           " anew for every call; a short or damaged one is not the board's own");
    return call;
  }
  const std::string hostTime = TwoDigits(now.Hour) + ":" + TwoDigits(now.Minute);
  const std::string zone = HostTextForPeople(TimeZoneInUse());
  const std::string caller = Board(call.Record.UserName);
  const std::string logoff = Board(call.LogoffLine);
  switch (call.Result) {
    case CallerResult::NoCaller:
      c.Fact(names.DropFile, host + ": names no caller (empty user name line)");
      break;
    case CallerResult::Stale:
      c.Fact(names.DropFile, host + ": caller " + caller + ", log-off " + logoff + "; host time " +
                                 hostTime + " in " + zone);
      // A call that ends in the future by the host's clock: the host keeps
      // another zone than the board, and every run loses its caller.
      if (LogoffAheadOfHost(call.LogoffLine, now.Hour, now.Minute)) {
        c.Problem("every run now loses its caller: " + names.DropFile + " gives " +
                      StaleCallText(logoff, now.Hour, now.Minute, zone) +
                      ": no call ends after the host's time, so, unless this " + names.DropFile +
                      " is left from a call more than half a day ago, this host keeps another "
                      "time zone than the board",
                  TimeZoneAdvice() + " (the zone whose clock the board's log-off times show)");
        break;
      }
      c.Note("a run now would not record " + caller + ": " + names.DropFile + " gives " +
             StaleCallText(logoff, now.Hour, now.Minute, zone) +
             ". If the board has just written it, let the board start visitlog right after "
             "each call, and " +
             TimeZoneAdvice() + " when the host keeps another one");
      break;
    default:
      c.Fact(names.DropFile, host + ": caller " + caller + ", log-off " + logoff + "; host time " +
                                 hostTime + " in " + zone);
      break;
  }
  return call;
}

// The archive directory as a run would meet it when it keeps a day: there
// (or makable), a directory, and writable by this account. Nothing is made.
void CheckArchive(Checker& c, const BbsConfig& config, const FileNames& names,
                  const LocalDateTime& now) {
  const DayArchive archive =
      ArchiveFor(std::getenv(kArchiveSetting), config.DataPath + names.StoreFile);
  const std::string label = "archive";
  // The directory as the sysop reads it: from the setting, host text; else
  // beside the store, the board's own text.
  const char* setting = std::getenv(kArchiveSetting);
  const std::string shown =
      setting != nullptr ? HostTextForPeople(archive.Directory) : Board(archive.Directory);
  if (archive.Off) {
    c.Fact(label, std::string(kArchiveSetting) + "=" + HostTextForPeople(setting) +
                      ": no day is kept; a new day starts the store afresh");
    return;
  }
  const std::string stops =
      "a run that starts the store afresh for a new day would end with the error-line report ";
  const std::string fix =
      "let the board's account make and write " + shown +
      (setting != nullptr ? std::string(" (") + kArchiveSetting + ")" : std::string()) +
      ", or set " + kArchiveSetting + " to a directory it may write";
  // The directory as the sysop reads it: its host path where it resolves.
  std::string resolved;
  const std::string host =
      ResolveDosPath(archive.Directory, &resolved) ? shown : HostPathForPeople(resolved);
  bool held = false;
  const FileFailure place = ProbeDosFile(archive.Directory, ShareMode::ReadDenyNone, &held);
  if (!place) {
    c.Fact(label, host + ": a file, not a directory");
    c.Problem(
        stops + std::to_string(location::kArchiveDirectory) +
            " and keep the store as it is: " + host + " is a file, where the days are kept",
        "move that file away, or set " + std::string(kArchiveSetting) + " to another directory");
    return;
  }
  if (IsMissing(place)) {
    const FileFailure make = ProbeDosFile(archive.Directory, ShareMode::ReadWriteDenyWrite, &held);
    if (make) {
      c.Fact(label, host + ": " + make.Reason);
      c.Problem(stops + std::to_string(location::kArchiveDirectory) +
                    " and keep the store as it is: this account may not make " + host +
                    FailurePlaceText(make),
                UnmappedDriveFix(make, archive.Directory).empty()
                    ? fix
                    : UnmappedDriveFix(make, archive.Directory));
      return;
    }
    c.Fact(label, host + ": not there yet; the first run of a new day makes it");
    return;
  }
  // A directory: may this account make and write a day's file in it?
  const CalendarDate date = BuildCalendarDate(now.Year, now.Month, now.Day);
  const std::string file = ArchivePath(archive, date.DayKey);
  const FileFailure write = ProbeDosFile(file, ShareMode::ReadWriteDenyWrite, &held);
  if (write && !held) {
    c.Fact(label, host + ": not writable by this account");
    c.Problem(stops + std::to_string(location::kArchiveOpen) +
                  " and keep the store as it is: this account may not write in " + host +
                  FailurePlaceText(write),
              fix);
    return;
  }
  c.Fact(label, host + ": where the days are kept (VLyymmdd.DAT)");
}

// The store as a run would find it now: the run's own rules for the
// current day and the kept count, whether this account may open it as the
// run does (or make it), and whether DOOR.SYS's call is in it already.
void CheckStore(Checker& c, const BbsConfig& config, const FileNames& names,
                const LocalDateTime& now, const DropFileCall& call) {
  const std::string dosPath = config.DataPath + names.StoreFile;
  const bool toRecord = call.Result == CallerResult::Recorded;
  bool held = false;
  const FileFailure update = ProbeDosFile(dosPath, ShareMode::ReadWriteDenyWrite, &held);
  std::string host;
  std::string reason;
  bool readHeld = false;
  if (const FileFailure failure = TryReading(dosPath, &host, &reason, &readHeld)) {
    if (readHeld) {
      c.Fact(names.StoreFile, host + ": " + reason);
      NoteHeld(c, names.StoreFile);
      return;
    }
    if (failure.Number == kPathNotFound) {
      // The data directory's own problem, told with it.
      c.Fact(names.StoreFile, host + ": " + reason);
      return;
    }
    if (failure.Number != kFileNotFound) {
      c.Fact(names.StoreFile, host + ": " + reason);
      c.Problem("every run now ends with the error-line report 10000 and records nobody: " +
                    names.StoreFile + WhyNot(failure, "read"),
                IsNotAFile(failure) ? "move what is there away; the next run starts a new store"
                                    : "give the board's account read and write access to " + host +
                                          " and to the data directory");
      return;
    }
    c.Fact(names.StoreFile, host + ": " + reason + "; a run starts it afresh");
    if (update && !held) {
      c.Problem(
          "every run now ends with the error-line report 10050 and records nobody: this "
          "account may not make " +
              names.StoreFile + " in the data directory" + FailurePlaceText(update),
          "let the board's account write in the data directory");
      return;
    }
    if (toRecord) c.Fact("", "a run now would record the caller");
    return;
  }
  DosFile file;
  HeaderBytes bytes{};
  size_t got = 0;
  int64_t length = 0;
  if (!OpenDosFile(dosPath, ShareMode::ReadDenyNone, &file)) {
    ReadAt(file, 0, bytes, &got);
    FileLength(file, &length);
  }
  if (update && !held) {
    c.Problem("every run now ends with the error-line report 10020 and records nobody: " +
                  names.StoreFile + FailurePlaceText(update) +
                  " cannot be opened for reading and writing by this account",
              WriteFix(update, "give the board's account write access to " + host));
  }
  if (held) NoteHeld(c, names.StoreFile);
  const StoreHeader header = DecodeStoreHeader(bytes);
  const CalendarDate date = BuildCalendarDate(now.Year, now.Month, now.Day);
  const CurrentDays days = CurrentDaysAt(date, now);
  if (!HoldsCurrentDay(header, days)) {
    const DayArchive archive =
        ArchiveFor(std::getenv(kArchiveSetting), config.DataPath + names.StoreFile);
    const int64_t kept = CountKept(header.RecordCount, RecordRoom(length));
    const bool keeps =
        !archive.Off && header.Version == kStoreVersion && IsKeptDay(header.DayKey) && kept > 0;
    c.Fact(names.StoreFile,
           host + ": day " + std::to_string(header.DayKey) + ", " + Calls(header.RecordCount) +
               "; not the current day's: a run " +
               (keeps ? "keeps its " + Calls(kept) + " in " + ArchivePath(archive, header.DayKey) +
                            ", then starts it afresh for "
                      : "starts it afresh for ") +
               std::to_string(date.DayKey));
    if (header.Version == kStoreVersion && IsLaterDay(header.DayKey, date.DayKey)) {
      c.Problem("this node's date is before the store's: the store holds day " +
                    std::to_string(header.DayKey) + " and this node's date is day " +
                    std::to_string(date.DayKey) +
                    ", so a run here takes the store for another day's and starts it afresh",
                "check the clocks: set this node's date and time right (and its time zone)");
    }
    if (toRecord) c.Fact("", "a run now would record the caller");
    return;
  }
  const bool nextDay = header.DayKey != date.DayKey;
  std::string text = host + (nextDay ? ": the next day's (" : ": today (") +
                     std::to_string(header.DayKey) + "), " + Calls(header.RecordCount);
  if (nextDay) text += "; in the day's last ten minutes a run keeps it as the current day's";
  const int64_t room = RecordRoom(length);
  const int64_t kept = CountKept(header.RecordCount, room);
  if (kept > INT32_MAX) {
    c.Fact(names.StoreFile, text);
    c.Problem(names.StoreFile + " holds " + std::to_string(room) +
                  " whole records, more than its count can number: a run reports it as too "
                  "large (error 61)",
              "move " + host + " away; the next run starts a new store");
    return;
  }
  if (kept != header.RecordCount) {
    text += "; the file holds " + std::to_string(room) + " whole records, and a run keeps those";
  }
  c.Fact(names.StoreFile, text);
  if (!toRecord) return;
  // The last records a run looks through before it appends.
  const int64_t looked = std::min<int64_t>(kept, kLookBackRecords);
  std::vector<uint8_t> records(static_cast<size_t>(looked) * kCallerRecordSize);
  if (looked > 0 && ReadExactAt(file, CallerRecordOffset(kept - looked), records)) records.clear();
  if (RecordsHoldSameCall(records, call.Record)) {
    c.Note("the store holds DOOR.SYS's call already (" + Board(call.Record.UserName) +
           ", log-off " + Board(call.LogoffLine) +
           "): a run now adds nothing and says \"already recorded\"");
  } else {
    c.Fact("", "a run now would record the caller");
  }
}

void CheckExclusions(Checker& c, const FileNames& names) {
  const std::string dosPath = std::string(kHomePrefix) + names.ExclusionFile;
  std::string host;
  std::string reason;
  bool held = false;
  const FileFailure open = TryReading(dosPath, &host, &reason, &held);
  if (held) {
    c.Fact(names.ExclusionFile, host + ": " + reason);
    NoteHeld(c, names.ExclusionFile);
    return;
  }
  if (open.Number == kFileNotFound || open.Number == kPathNotFound) {
    c.Fact(names.ExclusionFile, host + ": " + reason + "; nobody is left out by name");
    return;
  }
  // Read as a run reads it, repeating a refusal by another process.
  ResetRetryCounter();
  std::string notRead;
  const ExclusionList list = LoadExclusionList(names, &notRead);
  if (!notRead.empty()) {
    c.Fact(names.ExclusionFile, "not read: " + notRead);
    c.Problem("exclusion list not read: " + notRead + "; a run would list the callers it names",
              IsNotAFile(open) ? "put the exclusion list, a text file, in the place of what is "
                                 "there, or remove that: the list is optional"
                               : "let the program that holds " + names.ExclusionFile +
                                     " go, or give the door's user read access to it");
    if (list.Count == 0) return;
  } else {
    c.Fact(names.ExclusionFile, host + ": " + std::to_string(list.Count) +
                                    (list.Count == 1 ? " entry" : " entries") + ", read as " +
                                    ExclusionEncodingName(list.Encoding));
  }
  for (int i = 0; i < list.Count; ++i) {
    const auto at = static_cast<size_t>(i);
    if (!list.Unmatchable[at]) {
      c.Fact("", Board(RightTrimBlanks(list.Entries[at])));
      continue;
    }
    const std::string written = RightTrimBlanks(list.AsWritten[at]);
    c.Fact("", HostTextForPeople(written) + " (matches nobody)");
    c.Problem(names.ExclusionFile + "'s entry " + HostTextForPeople(written) +
                  " holds a letter code page 437 lacks, so no caller's name or tag can match it",
              "write the entry in letters of code page 437, as the board keeps its names");
  }
}

// A board file as a reader can open it: the failure when not (*held when
// only another process's hold stops it now).
FileFailure CheckBoardFile(Checker& c, const std::string& name, const std::string& dosPath,
                           const std::string& whenMissing = "", bool* held = nullptr) {
  std::string host;
  std::string reason;
  bool heldNow = false;
  FileFailure failure = TryReading(dosPath, &host, &reason, &heldNow);
  if (held != nullptr) *held = heldNow;
  if (!failure) {
    c.Fact(name, host + ": readable");
  } else {
    c.Fact(name, host + ": " + reason + (IsMissing(failure) ? whenMissing : ""));
    if (heldNow) NoteHeld(c, name);
  }
  return failure;
}

// The files a run reads only for a caller it records: a failure there ends
// that run with its report, before the append, so the caller is lost.
void CheckCallersFiles(Checker& c, const BbsConfig& config, const FileNames& names) {
  bool held = false;
  if (const FileFailure failure =
          CheckBoardFile(c, names.UserFile, config.DataPath + names.UserFile, "", &held);
      failure && !held) {
    c.Problem(
        "a run that records a caller now ends with the error-line report 60000 and loses "
        "the caller: " +
            names.UserFile + WhyNot(failure, "read"),
        !UnmappedDriveFix(failure, config.DataPath).empty()
            ? UnmappedDriveFix(failure, config.DataPath)
        : IsMissing(failure)  ? "correct the data path in the board's setup"
        : IsNotAFile(failure) ? PutTheBoardsOwn(names.UserFile)
                              : "let the board's account read " + names.UserFile);
  }
  const std::string log = ActivityLogName(names, config.NodeNumber);
  const FileFailure failure = CheckBoardFile(c, log, std::string(kHomePrefix) + log,
                                             "; the caller is recorded as not dropped", &held);
  if (failure && !IsMissing(failure) && !held) {
    c.Problem(
        "a run that records a caller now ends with the error-line report 10082 and loses "
        "the caller: " +
            log + WhyNot(failure, "read"),
        IsNotAFile(failure) ? PutTheBoardsOwn(log)
                            : "let the board's account read the node's activity log");
  }
}

// The display file as the run creates it: whether this account may write
// it (or make it in its directory).
void CheckDisplayFile(Checker& c, const RunOptions& options, const BbsConfig& config) {
  const std::string dosPath = DisplayFilePath(options, config);
  bool held = false;
  const FileFailure failure = ProbeDosFile(dosPath, ShareMode::CreateDenyWrite, &held);
  if (held) {
    c.Note("the display file is held by another process now; a run waits for it");
  } else if (IsNotAFile(failure)) {
    c.Problem(
        "every run now ends with the error-line report 10130 after recording its caller: "
        "the display file's place holds something else" +
            FailurePlaceText(failure),
        "remove the directory, FIFO or device named " + options.DisplayName +
            ".BBS from the conference's directory");
  } else if (failure) {
    c.Problem(
        "every run now ends with the error-line report 10130 after recording its caller: "
        "this account may not write the display file" +
            FailurePlaceText(failure),
        WriteFix(failure,
                 "give the board's account write access to the conference's directory and to " +
                     options.DisplayName + ".BBS in it"));
  }
}

// A time zone the host does not know is UTC to it, and every call's log-off
// time is judged against that clock.
void CheckTimeZone(Checker& c, const LocalDateTime& now) {
  c.Fact("time zone", HostTextForPeople(TimeZoneInUse()) + "; host time " + TwoDigits(now.Hour) +
                          ":" + TwoDigits(now.Minute));
  const std::string unknown = UnknownTimeZone();
  if (!unknown.empty()) {
    c.Problem(
        HostTextForPeople(unknown) + ", and a run judges every call's log-off time by that clock",
        "set TZ to a zone the host knows, such as TZ=Europe/Berlin (the names under "
        "/usr/share/zoneinfo)");
  }
}

// DOOR.SYS's node (its line 4) against the node this run takes: the run
// reads the activity log of its own node for the caller's carrier, and
// lists the call under DOOR.SYS's.
void CheckCallersNode(Checker& c, const FileNames& names, const BbsConfig& config,
                      const DropFileCall& call, const char* wcnodeid) {
  if (call.Result == CallerResult::NotReached || call.Result == CallerResult::NoCaller ||
      call.Result == CallerResult::NoDropFile) {
    return;
  }
  const int doorNode = call.Record.Node;
  if (doorNode == config.NodeNumber) return;
  const std::string from = wcnodeid != nullptr && *wcnodeid != '\0'
                               ? "WCNODEID=" + HostTextForPeople(wcnodeid)
                               : names.ConfigFile + "'s node byte";
  c.Problem(names.DropFile + " names node " + std::to_string(doorNode) + " (its line 4), and " +
                "a run here is node " + std::to_string(config.NodeNumber) + " (from " + from +
                "): it would look for the caller's dropped carrier in " +
                ActivityLogName(names, config.NodeNumber) + ", node " +
                std::to_string(config.NodeNumber) + "'s activity log, not in " +
                ActivityLogName(names, doorNode),
            "start the door of node " + std::to_string(doorNode) + " in its own work directory " +
                "with WCNODEID=" + std::to_string(doorNode));
}

// Under -k: whether the run may delete DOOR.SYS after its run.
void CheckDropFileDelete(Checker& c, const FileNames& names, const DropFileCall& call) {
  if (call.Result == CallerResult::NoDropFile || call.Result == CallerResult::NotReached) return;
  const std::string dosPath = std::string(kCurrentPrefix) + names.DropFile;
  const FileFailure failure = ProbeDeleteDosFile(dosPath);
  if (!failure) return;
  c.Problem("-k cannot delete " + names.DropFile + FailurePlaceText(failure) +
                ": it stays after every run, and a later run reads its call again",
            WriteFix(failure, "let the board's account write in the node's work directory"));
}

// The run log a run would add its line to (VISITLOG_LOG).
void CheckRunLog(Checker& c) {
  const char* setting = std::getenv(kRunLogSetting);
  if (setting == nullptr || *setting == '\0') {
    c.Fact("run log", std::string("none (") + kRunLogSetting + " is not set)");
    return;
  }
  const std::string shown = HostTextForPeople(setting);
  const FileFailure failure = ProbeRunLog(setting);
  if (!failure) {
    c.Fact("run log", shown + " (" + kRunLogSetting + "): a run adds its line");
    return;
  }
  c.Fact("run log", shown + " (" + kRunLogSetting + "): " + failure.Reason);
  const std::string what = "every run now ends without its line in the run log " + shown +
                           " and says so on standard error: ";
  if (failure.Number == kPathNotFound || failure.Number == kFileNotFound) {
    c.Problem(what + kRunLogNoDirectoryReason,
              "create that directory, or name another file in " + std::string(kRunLogSetting));
  } else if (IsNotAFile(failure)) {
    c.Problem(what + "a directory or device stands in its place",
              "name a file in " + std::string(kRunLogSetting));
  } else {
    c.Problem(what + "this account may not write it (" + failure.Reason + ")",
              WriteFix(failure, "let the board's account write the run log and its directory"));
  }
}

}  // namespace

CheckReport CheckBoard(std::string_view boardLine, const LocalDateTime& now) {
  Checker c;
  const FileNames names = LoadFileNames();

  std::string line = PrepareCommandLine(boardLine);
  if (line.empty()) line = "TODAY";
  const std::string lineShown = HostTextForPeople(line);
  RunOptions options;
  if (int error = ParseCommandLine(line, &options)) {
    c.Problem("the command line " + Quoted(lineShown) + " gives the error \"" +
                  std::string(CommandLineMessage(error)) + "\"",
              "correct the door's command line (visitlog --help lists the switches)");
    return c.Report;
  }
  c.Fact("command line", Quoted(lineShown) + ": display file " + options.DisplayName +
                             ".BBS in the " + (options.UseBulletinDir ? "bulletin" : "display") +
                             " directory of conference " + std::to_string(options.Conference));

  bool homeOk = false;
  c.Fact("board home", HostPathOf(kHomePrefix, &homeOk, nullptr));

  const std::string configPath = std::string(kHomePrefix) + names.ConfigFile;
  bool held = false;
  CheckBoardFile(c, names.ConfigFile, configPath, "", &held);
  if (held) {
    c.Report.Unfinished = names.ConfigFile + " is held by another process now";
    return c.Report;
  }
  BbsConfig config;
  std::string failure = UnderCheck([&] { config = ReadBbsConfig(names); });
  if (!failure.empty()) {
    const int64_t length = LengthOf(configPath);
    const FileFailure& stop = TheRunOutcome().ReportFailure;
    if (IsNotAFile(stop)) {
      c.Problem(failure, PutTheBoardsOwn(names.ConfigFile));
    } else if (length < 0 && !IsMissing(stop)) {
      c.Problem(failure, "let the board's account read " + names.ConfigFile);
    } else if (length < 0) {
      c.Problem(failure,
                "start visitlog in the node's work directory, two levels below the "
                "board home that holds " +
                    names.ConfigFile + " (WC\\NODES\\NODE1)");
    } else {
      c.Problem(failure, names.ConfigFile + " holds " + std::to_string(length) +
                             " bytes and a run reads " + std::to_string(kMakewildBytesRead) +
                             ": copy the board's own file again");
    }
    return c.Report;
  }
  c.Fact("  board name", Quoted(Board(config.BoardName)));
  c.Fact("  sysop", Quoted(Board(config.SysopName)));
  c.Fact("  node byte", std::to_string(config.NodeNumber));
  c.Fact("  highest conference", std::to_string(config.HighestConference));
  if (CheckConferenceBound(options.Conference, config.HighestConference) != 0) {
    c.Problem("conference " + std::to_string(options.Conference) +
                  " is above the board's highest conference " +
                  std::to_string(config.HighestConference) + " (or above 1000)",
              "give the door an existing conference with -c:");
    return c.Report;
  }

  CheckBoardFile(c, names.ConferenceFile, std::string(kHomePrefix) + names.ConferenceFile, "",
                 &held);
  if (held) {
    c.Report.Unfinished = names.ConferenceFile + " is held by another process now";
    return c.Report;
  }
  failure = UnderCheck([&] { ReadConferenceDirs(options.Conference, names, &config); });
  if (!failure.empty()) {
    const FileFailure& stop = TheRunOutcome().ReportFailure;
    if (IsNotAFile(stop)) {
      c.Problem(failure, PutTheBoardsOwn(names.ConferenceFile));
    } else if (IsMissing(stop)) {
      c.Problem(failure, "copy the board's own " + names.ConferenceFile + " into the board home");
    } else if (stop.Number != kInputPastEnd) {
      c.Problem(failure, "let the board's account read " + names.ConferenceFile);
    } else {
      c.Problem(failure, names.ConferenceFile + " holds no record for conference " +
                             std::to_string(options.Conference) +
                             ": choose another with -c: or copy the board's own file again");
    }
    return c.Report;
  }
  CheckDirectory(c, "data directory", config.DataPath, "the data path in the board's setup", true);
  const bool bulletinThere = CheckDirectory(c, "bulletin directory", config.BulletinDir,
                                            "the conference's bulletin directory in the board's "
                                            "setup",
                                            options.UseBulletinDir);
  const bool displayThere = CheckDirectory(
      c, "display directory", config.DisplayDir,
      "the conference's display directory in the board's setup", options.UseDisplayDir);
  CheckDriveMappings(c, config);
  CheckSharedHome(c, config, options);
  bool displayOk = false;
  const std::string displayHost = HostPathOf(DisplayFilePath(options, config), &displayOk, nullptr);
  c.Fact("display file", displayHost);
  // The directory text is a plain prefix of the file's name: without its
  // separator the file lands beside the directory, under a longer name.
  const std::string& displayDirText =
      options.UseBulletinDir ? config.BulletinDir : config.DisplayDir;
  if (!displayDirText.empty() && displayDirText.back() != '\\' && displayDirText.back() != '/' &&
      displayDirText.back() != ':') {
    c.Note(std::string("the ") + (options.UseBulletinDir ? "bulletin" : "display") + " directory " +
           Quoted(Board(displayDirText)) +
           " ends without a \\, and a run puts the display file's name right after it: it writes " +
           Board(DisplayFilePath(options, config)) + " (" + displayHost + "), not " +
           options.DisplayName +
           ".BBS in that directory. If that is not meant, end the "
           "directory with \\ in the board's setup");
  }
  if (NamesDosDevice(options.DisplayName)) {
    c.Problem(options.DisplayName +
                  ".BBS is a device's name on DOS and Windows, not a file's: a "
                  "run reports it (error 75)",
              "give the door another display name");
  } else if (options.UseBulletinDir ? bulletinThere : displayThere) {
    CheckDisplayFile(c, options, config);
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
    c.Fact("node", std::to_string(config.NodeNumber) +
                       " (from WCNODEID=" + HostTextForPeople(wcnodeid) + ")");
  } else {
    c.Fact("node", std::to_string(config.NodeNumber) + " (from " + names.ConfigFile +
                       (wcnodeid == nullptr
                            ? "; WCNODEID is not set)"
                            : "; WCNODEID=" + HostTextForPeople(wcnodeid) + " gives no node)"));
  }

  CheckTimeZone(c, now);
  const DropFileCall call = CheckDropFile(c, names, now);
  CheckCallersNode(c, names, config, call, wcnodeid);
  if (options.DeleteDropFile) CheckDropFileDelete(c, names, call);
  CheckRunLog(c);
  CheckCallersFiles(c, config, names);
  CheckStore(c, config, names, now, call);
  CheckArchive(c, config, names, now);
  CheckExclusions(c, names);
  return c.Report;
}

int RunBoardCheck(std::string_view boardLine) {
  StartWaitBound();
  const CheckReport report = CheckBoard(boardLine, LocalNow());
  std::string text = std::string(kTitleText) + ": what a run here would use (nothing is written)\n";
  for (const std::string& line : report.Lines) text += line + "\n";
  for (const std::string& line : report.Notes) text += line + "\n";
  if (!report.Unfinished.empty()) {
    text += "Checked no further: " + report.Unfinished + ".\n";
  } else if (report.Problems.empty()) {
    text += "No problem found.\n";
  }
  for (const std::string& line : report.Problems) text += line + "\n";
  // Host paths and board texts alike in the host's own text.
  WriteStandardOutput(text);
  return report.Problems.empty() && report.Unfinished.empty() ? 0 : 1;
}

}  // namespace visitlog
