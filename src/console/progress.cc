#include "console/progress.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "base/error_handling.h"
#include "base/run_outcome.h"
#include "base/text_rules.h"
#include "console/screen.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/dos_file.h"
#include "platform/keyboard.h"
#include "platform/timer.h"

namespace visitlog {

namespace {

// "─\|/": the first character is code page 437's horizontal line.
constexpr char kPropeller[4] = {cp437::kSingleHorizontal, '\\', '|', '/'};
// The record loop is one step; within it the terminal is sent what changed
// at most this often, so the progress shows without a flood of output.
constexpr double kLiveFlushInterval = 0.05;

bool quiet = false;
int propellerIndex = 1;
int propellerRow = 0;
int propellerColumn = 0;
int barLength = 0;
double lastLiveFlush = -1;

// Whether the terminal is sent what changed at `now`: once kLiveFlushInterval
// has passed since the last time.
bool FlushIsDue(double now) {
  return lastLiveFlush < 0 || now - lastLiveFlush >= kLiveFlushInterval;
}

// Flushes the console once kLiveFlushInterval has passed since the last time.
void FlushWhenDue(double now) {
  if (!FlushIsDue(now)) return;
  lastLiveFlush = now;
  ConsoleFlush();
}

void FlushWhenDue() {
  FlushWhenDue(MonotonicSeconds());
}

void ShowValue(int row, std::string_view userName) {
  if (quiet || !ConsoleIsTerminal()) return;
  const ColourPair& panel = CurrentPalette().Panel;
  ConsoleSetColours(panel.Foreground, panel.Background);
  ConsoleMoveTo(row, ValueColumn());
  // Cut or blank-padded in place: a row is at most the screen's width.
  char cells[kScreenColumns];
  const size_t width = std::min(static_cast<size_t>(std::max(ValueWidth(), 0)), sizeof cells);
  const size_t shown = std::min(userName.size(), width);
  std::memcpy(cells, userName.data(), shown);
  std::memset(cells + shown, ' ', width - shown);
  ConsoleWrite(std::string_view(cells, width));
}

void WritePropeller() {
  ConsoleMoveTo(propellerRow, propellerColumn);
  ConsoleWrite(std::string_view(&kPropeller[propellerIndex - 1], 1));
}

// The bar's length for done / total in the model; true when it changed.
bool UpdateBar(int32_t done, int32_t total) {
  if (quiet || total <= 0 || !ConsoleIsTerminal()) return false;
  double share = static_cast<double>(done) / static_cast<double>(total);
  int length = static_cast<int>(std::floor(share * kProgressBarLength));
  if (length < 0) length = 0;
  if (length > kProgressBarLength) length = kProgressBarLength;
  if (length == barLength) return false;
  const ColourPair& panel = CurrentPalette().Panel;
  ConsoleSetColours(panel.Foreground, panel.Background);
  ConsoleMoveTo(kProgressBarRow, ProgressBarColumn());
  static constexpr auto kFullBar = [] {
    std::array<char, kProgressBarLength> bar{};
    bar.fill(cp437::kFullBlock);
    return bar;
  }();
  ConsoleWrite(std::string_view(kFullBar.data(), static_cast<size_t>(length)));
  barLength = length;
  return true;
}

}  // namespace

void SetQuietMode(bool q) {
  quiet = q;
}
bool QuietMode() {
  return quiet;
}

void ResetPropeller() {
  propellerIndex = 1;
}

void ShowQuietLine() {
  ConsoleWrite(kQuietLineText);
  propellerRow = ConsoleCursorRow();
  propellerColumn = ConsoleCursorColumn() - 2;  // the blank between the parentheses
}

void PropellerStep() {
  if (!quiet) return;
  // Each step shows the character at the index, then moves the index on.
  WritePropeller();
  propellerIndex = propellerIndex % 4 + 1;
  FlushWhenDue();
}

void FinishPropeller() {
  if (!quiet) return;
  ConsoleMoveTo(propellerRow, propellerColumn);
  ConsoleWrite("*");
}

void ShowProgress(int32_t done, int32_t total) {
  if (UpdateBar(done, total)) FlushWhenDue();
}

void ResetProgressBar() {
  barLength = 0;
  lastLiveFlush = -1;
}

void ShowReadingValue(std::string_view userName) {
  ShowValue(kReadingRow, userName);
}

void ShowLastProcessedValue(std::string_view userName) {
  ShowValue(kLastProcessedRow, userName);
}

void ShowListingProgress(int32_t done, int32_t total, std::string_view reading,
                         std::optional<std::string_view> lastProcessed) {
  const double now = MonotonicSeconds();
  if (quiet) {
    // One step of the propeller for each frame the terminal is sent: the
    // sysop sees it turn, whatever the number of records between frames.
    if (FlushIsDue(now)) {
      WritePropeller();
      propellerIndex = propellerIndex % 4 + 1;
    }
  } else {
    UpdateBar(done, total);
    ShowValue(kReadingRow, reading);
    if (lastProcessed) ShowValue(kLastProcessedRow, *lastProcessed);
  }
  FlushWhenDue(now);
  ServeTimerEvents(now);
}

void AbortCheck() {
  int key = 0;
  if (!TakeWaitingKey(&key) || key != kEscapeKey) return;
  DisarmTimer();
  CloseAllFiles();
  if (quiet) {
    ConsoleLineEnd();
  } else {
    ConsoleSetColours(7, 0);
    ConsoleShowCursor(true);
    ConsoleClearScreen();
  }
  ConsoleWrite(kHaltedText);
  ConsoleLineEnd();
  ConsoleKeepLine(kHaltedText);
  ConsoleFlush();
  TheRunOutcome().Halted = true;
  EndTheRun();
}

void EndRun() {
  DisarmTimer();
  if (quiet) {
    ConsoleLineEnd();
  } else {
    ConsoleShowCursor(true);
    ConsoleSetColours(7, 0);
    ConsoleClearScreen();
  }
  ConsoleFlush();
  EndTheRun();
}

}  // namespace visitlog
