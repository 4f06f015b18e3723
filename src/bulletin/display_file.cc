#include "bulletin/display_file.h"

#include <cstring>
#include <string>

#include "base/error_handling.h"
#include "base/file_names.h"
#include "base/guarded_file.h"
#include "base/text_rules.h"
#include "platform/cp437.h"
#include "platform/dos_file.h"

namespace visitlog {

namespace {

// The frame's inner width; lines 1 to 3 are 79 characters wide.
constexpr int kInnerWidth = 77;

}  // namespace

void WriteDisplayLine(DisplayFile* display, std::string_view text) {
  display->Handle.Queue.Append(text);
  WriteEndedDisplayLine(display, "\r\n");
}

void WriteEndedDisplayLine(DisplayFile* display, std::string_view line) {
  std::memcpy(DisplayLineRoom(display, line.size()), line.data(), line.size());
  DisplayLineBuilt(display, line.size());
}

// A few hundred lines per write, so a long day costs a handful of writes
// instead of one per line, each of whole pages.
void WriteDisplayBlocks(DisplayFile* display) {
  // A repeated write starts again at the same offset, so it writes the same bytes.
  Guarded<Handler::DisplayFileError>(location::kDisplayFileWriteLine, display->ReportedName, [&] {
    return WriteQueuedBlocks(display->Handle, kDisplayWriteBlock);
  });
}

void FlushDisplayLines(DisplayFile* display) {
  // A repeated write starts again at the same offset, so it writes the same bytes.
  Guarded<Handler::DisplayFileError>(location::kDisplayFileWriteLine, display->ReportedName,
                                     [&] { return WriteQueued(display->Handle); });
}

void CloseDisplayFile(DisplayFile* display) {
  FlushDisplayLines(display);
  Guarded<Handler::DisplayFileError>(location::kDisplayFileClose, display->ReportedName,
                                     [&] { return CloseDosFile(&display->Handle); });
}

std::string DisplayFilePath(const RunOptions& options, const BbsConfig& config) {
  const std::string& directory = options.UseBulletinDir ? config.BulletinDir : config.DisplayDir;
  // The directory text is a plain prefix, as the board file gives it.
  return directory + options.DisplayName + ".BBS";
}

void CreateDisplayFile(const RunOptions& options, const BbsConfig& config, DisplayFile* display) {
  display->ReportedName = options.DisplayName + ".BBS";
  display->LineCount = 0;
  const std::string path = DisplayFilePath(options, config);
  Guarded<Handler::DisplayFileError>(location::kDisplayFileCreate, display->ReportedName, [&] {
    return OpenDosFile(path, ShareMode::CreateDenyWrite, &display->Handle);
  });
}

std::string TitleLine(std::string_view boardName) {
  std::string title = " " + std::string(boardName) + ": Todays callers ";
  int rules = kInnerWidth - static_cast<int>(title.size());
  int left = rules / 2;
  int right = rules - left;  // the odd rule goes to the right
  return "@CLS@@1A@" + std::string(1, cp437::kSingleTopLeft) +
         Repeated(cp437::kSingleHorizontal, left) + "@2F@" + title + "@1A@" +
         Repeated(cp437::kSingleHorizontal, right) + std::string(1, cp437::kSingleTopRight) +
         "@07@";
}

std::string BannerLine(std::string_view dateLine) {
  int blanks = 75 - static_cast<int>(dateLine.size()) - static_cast<int>(kTitleText.size());
  return "@1A@" + std::string(1, cp437::kSingleVertical) + " @1F@" + std::string(kTitleText) +
         Repeated(' ', blanks) + std::string(dateLine) + " @1A@" +
         std::string(1, cp437::kSingleVertical) + "@07@";
}

void WriteDisplayHeader(const BbsConfig& config, const CalendarDate& date, DisplayFile* display) {
  WriteDisplayLine(display, TitleLine(config.BoardName));
  WriteDisplayLine(display, BannerLine(date.DateLine));
  WriteDisplayLine(display, "@1A@" + std::string(1, cp437::kSingleBottomLeft) +
                                Repeated(cp437::kSingleHorizontal, kInnerWidth) +
                                std::string(1, cp437::kSingleBottomRight) + "@07@");
  WriteDisplayLine(display, "@30@" + std::string(kColumnHeader) + "@07@");
  // The run serves the timer event before the listing starts.
  FlushDisplayLines(display);
}

}  // namespace visitlog
