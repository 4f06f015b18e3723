// Progress and the end of the run: the quiet line with its propeller, the
// progress bar and the two value rows of the opening screen, the once-a-
// second ESC check, and the normal end.
#pragma once

#include <cstdint>
#include <string_view>

namespace visitlog {

inline constexpr int kReadingRow = 12;
inline constexpr int kLastProcessedRow = 13;
inline constexpr int kProgressBarRow = 10;
inline constexpr int kProgressBarLength = 35;

inline constexpr std::string_view kQuietLineText =
    "Quiet Mode -- Processing Callers, Please wait! ... ( )";
inline constexpr std::string_view kHaltedText = "Execution halted...";

// The mode the console steps follow (set from RunOptions.Quiet at start-up).
void SetQuietMode(bool quiet);
bool QuietMode();

// The propeller starts again with its first character.
void ResetPropeller();
// The quiet line at the cursor, without a line end; sets the propeller's place.
void ShowQuietLine();
// The next propeller character at its place (quiet mode only).
void PropellerStep();
// The "*" at the propeller's place once the last record has been read.
void FinishPropeller();

// The bar on the opening screen: done / total of its 35 cells, redrawn only
// when its length changes (and then sent to the terminal at once).
void ShowProgress(int32_t done, int32_t total);
// The bar drawn so far counts as empty (the opening screen draws the track).
void ResetProgressBar();
// The first 22 characters of the name on the "Reading" or "Last processed" row.
void ShowReadingValue(std::string_view userName);
void ShowLastProcessedValue(std::string_view userName);

// The timer event: ends the run with "Execution halted..." when ESC is waiting;
// any other key is taken and dropped.
void AbortCheck();
// The normal end: the timer off, the console left clean; ends the run.
[[noreturn]] void EndRun();

}  // namespace visitlog
