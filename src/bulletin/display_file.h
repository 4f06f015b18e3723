// The display file <name>.BBS that the board shows its callers: created anew
// in the conference's bulletin or display directory, written line by line
// (CR LF) in code page 437 with the board's @-codes, one writer for all lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/run_options.h"
#include "board/bbs_config.h"
#include "board/calendar.h"
#include "platform/dos_file.h"

namespace visitlog {

struct DisplayFile {
  // The lines are queued on the handle and written in large pieces; a report
  // or an abort writes what is queued before it closes the file, so the file
  // always stays as far as it was written.
  DosFile Handle;
  std::string ReportedName;  // DisplayName + ".BBS"
  int LineCount = 0;
};

// The column header under the title frame (79 characters).
inline constexpr std::string_view kColumnHeader =
    "  Logon  -off min. Name                 From                Speed   Call# Node ";

void WriteDisplayLine(DisplayFile* display, std::string_view text);
// The same for a line that already ends with its CR LF (queued in one piece).
void WriteEndedDisplayLine(DisplayFile* display, std::string_view line);
// Room for one line of at most `most` bytes, CR LF included, to be built in
// place (the listing's way, copying nothing); DisplayLineBuilt then takes
// its `used` bytes as the next line. Queued lines are written once they pass
// kDisplayWriteBlock, in whole blocks of it at block boundaries of the file
// (the display-file handler guards the writes); the rest waits for the next
// block or FlushDisplayLines.
inline constexpr size_t kDisplayWriteBlock = size_t{64} * 1024;
void WriteDisplayBlocks(DisplayFile* display);
inline char* DisplayLineRoom(DisplayFile* display, size_t most) {
  return display->Handle.Queue.Room(most);
}
inline void DisplayLineBuilt(DisplayFile* display, size_t used) {
  display->Handle.Queue.Keep(used);
  ++display->LineCount;
  if (display->Handle.Queue.Size() > kDisplayWriteBlock) WriteDisplayBlocks(display);
}
// Writes what WriteDisplayLine gathered; the display-file handler guards it.
void FlushDisplayLines(DisplayFile* display);
// Writes the pending lines and closes the file (the display-file handler guards both).
void CloseDisplayFile(DisplayFile* display);

// The display file's DOS path: the chosen conference directory (bulletin
// with /b, else display) as a plain prefix, the display name and ".BBS".
std::string DisplayFilePath(const RunOptions& options, const BbsConfig& config);
// Creates (or empties) the display file in the chosen conference directory.
void CreateDisplayFile(const RunOptions& options, const BbsConfig& config, DisplayFile* display);
// Writes the four header lines and the queue with them; the line count is then 4.
void WriteDisplayHeader(const BbsConfig& config, const CalendarDate& date, DisplayFile* display);
// The header's first line for a board name (title frame with its rules).
std::string TitleLine(std::string_view boardName);
std::string BannerLine(std::string_view dateLine);

}  // namespace visitlog
