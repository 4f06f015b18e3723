// What every fuzz harness shares: one sample board in a temporary directory,
// made once per process, with the process standing in node 1's work
// directory (as the board starts the program); the console's output caught
// in memory; one fixed date and time of day; and a way to run a step whose
// reports end the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/file_names.h"
#include "board/bbs_config.h"
#include "platform/clock.h"
#include "sample_board.h"

namespace visitlog::fuzz {

// 22 December 2026, 14:31:30: the sample caller's log-off minute.
LocalDateTime FuzzNow();
inline constexpr int32_t kFuzzDayKey = 261222;

// The board, made on first use; the current directory is node 1's.
const tools::SampleBoard& Board();
const FileNames& Names();
// The sample board's configuration and conference 0's directories, read
// through the program's own readers once.
const BbsConfig& SampleConfig();

// Writes `bytes` to `path` (replacing it).
void PutFile(const std::string& path, std::string_view bytes);
// Puts a board file back as the sample board had it.
void RestoreBoardFile(const std::string& path);

// Runs `step`; a report that ends the run (RunEnded) is a normal end here.
// Returns false when the run ended.
template <typename Step>
bool RunStep(Step step);

// Forgets the console's output (it is kept in memory, never printed).
void ForgetConsole();
void EndOfRun();  // closes every file left open by a run that ended

}  // namespace visitlog::fuzz

#include "base/error_handling.h"

template <typename Step>
bool visitlog::fuzz::RunStep(Step step) {
  try {
    step();
    return true;
  } catch (const visitlog::RunEnded&) {
    EndOfRun();
    return false;
  }
}
