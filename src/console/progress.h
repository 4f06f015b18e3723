// Progress and the end of the run: the quiet line with its propeller, the
// progress bar and the two value rows of the opening screen, the once-a-
// second ESC check, and the normal end.
#pragma once

#include <cstdint>
#include <optional>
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
// The first 22 characters of the name on the "Reading" or "Last processed"
// row; the terminal is sent them with the next flush, so a frame shows both
// rows as they were written together.
void ShowReadingValue(std::string_view userName);
void ShowLastProcessedValue(std::string_view userName);

// The listing looks at the clock and the console once every this many
// records (and at its first and last record) instead of at every record: a
// few hundred records take well under a millisecond, so the once-a-second
// ESC check and the screen's 20 frames a second keep real time, and the
// records between looks cost nothing of the console.
inline constexpr int32_t kRecordsPerLook = 256;

// One look of the listing at record `done` of `total`, with one clock read:
// in quiet mode, when the terminal is due its next frame, the propeller's
// next character (so each frame shows the one after the last, and the
// propeller turns); otherwise the bar, "Reading" (`reading`, the name of
// record `done`) and "Last processed" (the name of the last record that
// passed the filters, once there is one). Then the terminal is sent what
// changed, at most 20 times a second, and the timer event is served.
void ShowListingProgress(int32_t done, int32_t total, std::string_view reading,
                         std::optional<std::string_view> lastProcessed);

// The timer event: ends the run with "Execution halted..." when ESC is waiting;
// any other key is taken and dropped.
void AbortCheck();
// The normal end: the timer off, the console left clean; ends the run.
[[noreturn]] void EndRun();

}  // namespace visitlog
