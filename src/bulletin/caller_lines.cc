#include "bulletin/caller_lines.h"

namespace visitlog {

// Placeholder until the caller lines land.
bool IsExcluded(const CallerRecord&, const ExclusionList&) { return false; }
std::string NumberText(int16_t, int16_t) { return {}; }
std::string CallerLine(const CallerRecord&, int16_t, bool) { return {}; }
std::string_view SpeedColour(int16_t) { return "@03@"; }
int16_t CallDuration(int16_t, int16_t) { return 0; }
ListingTotals ListCallers(int32_t, const RunOptions&, const BbsConfig&, const ExclusionList&,
                          CallerStore*, DisplayFile*) {
  return ListingTotals{};
}

}  // namespace visitlog
