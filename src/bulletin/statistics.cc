#include "bulletin/statistics.h"

namespace visitlog {

// Placeholder until the statistics land.
std::string JoinLeftRight(std::string_view left, std::string_view right) {
  return std::string(left) + std::string(right);
}
int ActiveNodes(const ListingTotals&, bool) { return 0; }
std::string CallsLineText(const ListingTotals&) { return {}; }
std::string UsageLineText(const ListingTotals&, bool, int, int) { return {}; }
void WriteStatistics(const ListingTotals&, const RunOptions&, const LocalDateTime&,
                     const FileNames&, CallerStore*, DisplayFile*) {}

}  // namespace visitlog
