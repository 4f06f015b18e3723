#include "run/run_sequence.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "base/error_handling.h"
#include "base/file_names.h"
#include "base/run_options.h"
#include "base/run_outcome.h"
#include "board/bbs_config.h"
#include "board/calendar.h"
#include "board/conference_dirs.h"
#include "board/exclusion_list.h"
#include "bulletin/caller_lines.h"
#include "bulletin/display_file.h"
#include "bulletin/statistics.h"
#include "console/progress.h"
#include "console/report_screen.h"
#include "console/screen.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/keyboard.h"
#include "platform/memory_reserve.h"
#include "platform/time_zone.h"
#include "platform/timer.h"
#include "platform/wait_bound.h"
#include "run/board_check.h"
#include "run/command_line.h"
#include "store/caller_capture.h"
#include "store/caller_store.h"
#include "store/capture_outcome.h"
#include "store/day_archive.h"
#include "store/day_outcome.h"

namespace visitlog {

namespace {

// The width of the name values on the opening screen's two value rows.
constexpr int kValueWidth = 22;

void RunSteps(std::string_view commandLine, CaptureOutcome* capture, StoreStartedAfresh* afresh) {
  // Colours only ever go to a terminal: without one, the terminal's
  // description is not read at all (a run for a script costs less).
  if (ConsoleIsTerminal()) ChoosePalette();
  KeyboardStart();
  ArmTimer(AbortCheck);

  ConsoleWrite(std::string(kTitleText) + ", " + std::string(kNoticeText));
  ConsoleLineEnd();
  ConsoleFlush();

  RunOutcome& outcome = TheRunOutcome();
  // The node as WCNODEID gives it, for a run that ends before the board's
  // configuration gives the rest.
  BbsConfig early;
  early.NodeNumber = 0;
  ResolveNodeNumber(std::getenv("WCNODEID"), &early);
  outcome.Node = early.NodeNumber;
  std::string line = PrepareCommandLine(commandLine);
  if (IsHelpRequest(line)) {
    outcome.Help = true;
    ShowHelp();
  }
  RunOptions options;
  if (int error = ParseCommandLine(line, &options)) {
    outcome.CommandLineError = error;
    outcome.CommandLineErrorText = CommandLineMessage(error);
    ShowCommandLineError(error, line);
  }
  SetQuietMode(options.Quiet);
  ServeTimerEvents();

  FileNames names = LoadFileNames();
  BbsConfig config = ReadBbsConfig(names);
  early.NodeNumber = config.NodeNumber;
  ResolveNodeNumber(std::getenv("WCNODEID"), &early);
  outcome.Node = early.NodeNumber;
  ServeTimerEvents();
  if (int error = CheckConferenceBound(options.Conference, config.HighestConference)) {
    outcome.CommandLineError = error;
    outcome.CommandLineErrorText = CommandLineMessage(error);
    ShowCommandLineError(error, line);
  }
  ReadConferenceDirs(options.Conference, names, &config);
  ResolveNodeNumber(std::getenv("WCNODEID"), &config);
  outcome.Node = config.NodeNumber;
  ServeTimerEvents();

  ResetPropeller();
  if (options.Quiet) {
    ShowQuietLine();
  } else {
    DrawOpeningScreen(kValueWidth, "Callers", config.NodeNumber);
  }
  ConsoleFlush();
  ServeTimerEvents();

  ExclusionList exclusions = LoadExclusionList(names, &outcome.ExclusionListNotRead);
  ServeTimerEvents();

  // The caller is read from the board's files before the store's update
  // handle is taken: while it is held every other node waits, so nothing
  // that can wait for another process (the user file held by the board, a
  // slow share) may run under it; only the look for the same call and the
  // append do.
  const LocalDateTime captureTime = LocalNow();
  DropFileCall call = ReadCaller(config, names, captureTime);
  ServeTimerEvents();
  CallerStore store;
  store.Afresh = afresh;
  store.Archive = ArchiveFor(std::getenv(kArchiveSetting), config.DataPath + names.StoreFile);
  // The store's day is judged once its update handle is held: a run paused
  // across midnight (its date taken before, the store opened after) takes
  // the new day's store for its own instead of starting it afresh. The
  // display shows the day judged.
  OpenStoreForUpdate(config, names, &store);
  const CalendarDate date = store.Day;
  ServeTimerEvents();
  // Under the update handle, so that two runs for one call (a retry, a
  // second door, two runs at once) store it once.
  AppendCapturedCall(&call, &store);
  NoteCapture(call, captureTime, capture);
  ServeTimerEvents();

  DisplayFile display;
  BeginDisplay(options, config, &store, &display);
  WriteDisplayHeader(config, date, &display);
  ServeTimerEvents();
  ListingTotals totals = ListCallers(store.RunCount, options, config, exclusions, &store, &display);
  outcome.CallsListed = totals.Calls;
  ConsoleFlush();
  ServeTimerEvents();
  capture->DropFileDeleted = WriteStatistics(totals, options, LocalNow(), names, &store, &display);
  outcome.Completed = true;
  EndRun();
}

// The host's own requests, each the whole command line. A board never
// passes them: as a board's line each is a command-line error (8).
enum class HostRequest { None, Help, Version, Check };

HostRequest HostRequestOf(std::string_view commandLine, std::string_view* rest) {
  if (commandLine == "--help") return HostRequest::Help;
  if (commandLine == "--version") return HostRequest::Version;
  constexpr std::string_view kCheck = "--check";
  if (commandLine.substr(0, kCheck.size()) == kCheck &&
      (commandLine.size() == kCheck.size() || commandLine[kCheck.size()] == ' ')) {
    *rest = commandLine.substr(kCheck.size());
    return HostRequest::Check;
  }
  return HostRequest::None;
}

void ShowHostHelp() {
  ConsoleWrite(std::string(kTitleText) + ", " + std::string(kNoticeText));
  ConsoleLineEnd();
  for (const std::string& line : HelpLines()) {
    ConsoleWrite(line);
    ConsoleLineEnd();
  }
  for (const std::string_view line : kHostHelpLines) {
    ConsoleWrite(line);
    ConsoleLineEnd();
  }
  ConsoleWrite(TimeZoneHelpLine());
  ConsoleLineEnd();
  ConsoleLineEnd();
  ConsoleFinish();
}

}  // namespace

void BeginDisplay(const RunOptions& options, const BbsConfig& config, CallerStore* store,
                  DisplayFile* display) {
  // The update handle denies other nodes their writes: it goes first, so
  // they are not kept waiting while this display file is created. The read
  // handle comes after the display file, so the count it takes lists every
  // call stored before this display was started.
  CloseStore(store);
  ResetRetryCounter();
  CreateDisplayFile(options, config, display);
  OpenStoreForDisplay(store);
}

int RunProgram(std::string_view commandLine) {
  std::string_view boardLine;
  switch (HostRequestOf(commandLine, &boardLine)) {
    case HostRequest::Help:
      ShowHostHelp();
      return 0;
    case HostRequest::Version:
      ConsoleWrite(kTitleText);
      ConsoleLineEnd();
      ConsoleFinish();
      return 0;
    case HostRequest::Check:
      // A check that memory ends before it could say anything ends with 1.
      KeepMemoryReserve("visitlog", 1);
      try {
        return RunBoardCheck(boardLine);
      } catch (const std::bad_alloc&) {
        // Nothing was written; the check could not finish.
        CloseAllFiles();
        std::fputs("visitlog: --check ran out of memory\n", stderr);
        return 1;
      }
    case HostRequest::None:
      break;
  }
  const LocalDateTime started = LocalNow();
  const double startedAt = MonotonicSeconds();
  CaptureOutcome capture;
  StoreStartedAfresh afresh;
  ReportKind report = ReportKind::None;
  StartWaitBound();
  try {
    RunSteps(commandLine, &capture, &afresh);
  } catch (const RunEnded& ended) {
    report = ended.Report;
  } catch (const std::bad_alloc&) {
    report = NoteOutOfMemory();
  }
  DisarmTimer();
  CloseAllFiles();
  RunOutcome& outcome = TheRunOutcome();
  ShowReport(report, outcome.Report);
  ConsoleFinish();
  KeyboardRestore();
  outcome.CallerMessage = CallerMessage(capture, !outcome.Report.empty());
  outcome.CallerSummary = CallerSummary(capture);
  outcome.DayMessage = AfreshMessage(afresh, !outcome.Report.empty());
  LeaveSysopMessages(started, MonotonicSeconds() - startedAt);
  return 0;
}

}  // namespace visitlog
