#include "run/run_sequence.h"

#include <cstdlib>
#include <string>

#include "board/bbs_config.h"
#include "board/calendar.h"
#include "board/conference_dirs.h"
#include "board/exclusion_list.h"
#include "bulletin/caller_lines.h"
#include "bulletin/display_file.h"
#include "bulletin/statistics.h"
#include "console/progress.h"
#include "console/screen.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/keyboard.h"
#include "platform/timer.h"
#include "run/command_line.h"
#include "run/error_handling.h"
#include "run/file_names.h"
#include "run/run_options.h"
#include "store/caller_capture.h"
#include "store/caller_store.h"

namespace visitlog {

namespace {

// The width of the name values on the opening screen's two value rows.
constexpr int kValueWidth = 22;

void RunSteps(std::string_view commandLine) {
  ChoosePalette();
  KeyboardStart();
  ArmTimer(AbortCheck);

  ConsoleWrite(std::string(kTitleText) + ", " + std::string(kNoticeText));
  ConsoleLineEnd();
  ConsoleFlush();

  std::string line = PrepareCommandLine(commandLine);
  if (IsHelpRequest(line)) ShowHelp();
  RunOptions options;
  if (int error = ParseCommandLine(line, &options)) ShowCommandLineError(error, line);
  SetQuietMode(options.Quiet);
  ServeTimerEvents();

  FileNames names = LoadFileNames();
  BbsConfig config = ReadBbsConfig(names);
  ServeTimerEvents();
  if (int error = CheckConferenceBound(options.Conference, config.HighestConference)) {
    ShowCommandLineError(error, line);
  }
  ReadConferenceDirs(options.Conference, names, &config);
  ResolveNodeNumber(std::getenv("WCNODEID"), &config);
  ServeTimerEvents();

  ResetPropeller();
  if (options.Quiet) {
    ShowQuietLine();
  } else {
    DrawOpeningScreen(kValueWidth, "Callers", config.NodeNumber);
  }
  ConsoleFlush();
  ServeTimerEvents();

  LocalDateTime today = LocalNow();
  CalendarDate date = BuildCalendarDate(today.Year, today.Month, today.Day);
  ExclusionList exclusions = LoadExclusionList(names);
  ServeTimerEvents();

  CallerStore store;
  OpenStoreForUpdate(date.DayKey, config, names, &store);
  ServeTimerEvents();
  CaptureCaller(config, names, LocalNow(), &store);
  ServeTimerEvents();

  DisplayFile display;
  SwitchStoreToReadingAndCreateDisplay(options, config, &store, &display);
  WriteDisplayHeader(config, date, &display);
  ServeTimerEvents();
  ListingTotals totals = ListCallers(store.RunCount, options, config, exclusions, &store, &display);
  ConsoleFlush();
  ServeTimerEvents();
  WriteStatistics(totals, options, LocalNow(), names, &store, &display);
  EndRun();
}

}  // namespace

int RunProgram(std::string_view commandLine) {
  try {
    RunSteps(commandLine);
  } catch (const RunEnded&) {
  }
  DisarmTimer();
  CloseAllFiles();
  ConsoleFinish();
  KeyboardRestore();
  return 0;
}

}  // namespace visitlog
