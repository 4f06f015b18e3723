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

// The mode the console steps follow (set from RunOptions.Quiet at start-up).
void SetQuietMode(bool quiet);
bool QuietMode();

void ResetPropeller();
void ShowQuietLine();
void PropellerStep();
// The "*" at the propeller's place once the last record has been read.
void FinishPropeller();

void ShowProgress(int32_t done, int32_t total);
// The first 22 characters of the name on the "Reading" or "Last processed" row.
void ShowReadingValue(std::string_view userName);
void ShowLastProcessedValue(std::string_view userName);

// The timer event: ends the run with "Execution halted..." when ESC is waiting.
void AbortCheck();
[[noreturn]] void EndRun();

}  // namespace visitlog
