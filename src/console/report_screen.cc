#include "console/report_screen.h"

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/timer.h"

namespace visitlog {

namespace {

// The line below what was printed, and the run ends at once.
void ShowLine(std::string_view text) {
  ConsoleLineEnd();
  ConsoleWrite(text);
  ConsoleLineEnd();
  ConsoleFlush();
}

// Red on a cleared screen, left for the sysop to read, then cleared.
void ShowErrorLine(std::string_view text) {
  DisarmTimer();
  ConsoleSetColours(31, 0);
  ConsoleClearScreen();
  ConsoleLineEnd();
  ConsoleWrite(text);
  ConsoleLineEnd();
  ConsoleSetColours(7, 0);
  ConsoleFlush();
  WaitSeconds(kReportPauseSeconds);
  ConsoleClearScreen();
  ConsoleFlush();
}

}  // namespace

void ShowReport(ReportKind kind, std::string_view text) {
  switch (kind) {
    case ReportKind::None:
      return;
    case ReportKind::CannotAccess:
    case ReportKind::Unguarded:
      ShowLine(text);
      return;
    case ReportKind::ErrorLine:
      ShowErrorLine(text);
      return;
  }
}

void WaitSeconds(int seconds) {
  double target = MonotonicSeconds() + seconds;
  while (true) {
    ServeTimerEvents();
    double left = target - MonotonicSeconds();
    if (left <= 0) return;
    SleepSeconds(left < 0.02 ? left : 0.02);
  }
}

}  // namespace visitlog
