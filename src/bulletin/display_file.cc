#include "bulletin/display_file.h"

namespace visitlog {

// Placeholder until the display file lands.
void WriteDisplayLine(DisplayFile* display, std::string_view) { ++display->LineCount; }
void FlushDisplayLines(DisplayFile*) {}
void WriteDisplayHeader(const RunOptions&, const BbsConfig&, const CalendarDate&, CallerStore*,
                        DisplayFile*) {}
void CreateDisplayFile(const RunOptions&, const BbsConfig&, DisplayFile*) {}
void WriteHeaderLines(const BbsConfig&, const CalendarDate&, DisplayFile*) {}
std::string TitleLine(std::string_view) { return {}; }
std::string BannerLine(std::string_view) { return {}; }

}  // namespace visitlog
