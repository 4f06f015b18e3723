#include "store/caller_capture.h"

namespace visitlog {

// Placeholder until the capture lands.
void CaptureCaller(const BbsConfig&, const FileNames&, const LocalDateTime&, CallerStore*) {}
std::string ReadDropLines(DosFile&, int) { return {}; }
std::string CleanUpName(std::string_view name) { return std::string(name); }
int16_t TimeLineValue(std::string_view) { return 0; }
bool IsStaleCall(std::string_view, int, int) { return false; }
std::string ActivityLogName(const FileNames& names, int16_t) { return names.ActivityLog; }

}  // namespace visitlog
