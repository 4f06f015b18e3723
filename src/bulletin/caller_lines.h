// The caller lines of the display file: one pass over the day's records,
// the filters (other nodes, the sysop, local log-ons, the exclusion list),
// one coloured line per listed call, and the totals for the statistics.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/run_options.h"
#include "board/bbs_config.h"
#include "board/exclusion_list.h"
#include "bulletin/display_file.h"
#include "store/caller_store.h"
#include "store/store_format.h"

namespace visitlog {

// The nodes a board can have; the statistics count those seen in the listing.
inline constexpr int kHighestNode = 250;

struct ListingTotals {
  int32_t Calls = 0;
  // 64 bits: even a store of millions of listed calls never wraps the sum.
  int64_t Minutes = 0;
  std::array<bool, kHighestNode + 1> NodesSeen{};  // nodes 1 to kHighestNode; [0] unused
};

bool IsExcluded(const CallerRecord& record, const ExclusionList& list);
// The magnitude, right-aligned in `width` blanks; only the last `width` digits.
std::string NumberText(int16_t value, int16_t width);
// The sysop's name as the listing compares it with each caller's name:
// upper-cased, cut or blank-padded to the stored name's 25 characters.
std::string SysopKey(std::string_view sysopName);
// The listed line of one record (without CR LF).
std::string CallerLine(const CallerRecord& record, int16_t duration, bool postDroppedCarrier);
// The colour code of a speed's band.
inline std::string_view SpeedColour(int16_t speed) {
  if (speed < 1200) return "@03@";
  if (speed < 2400) return "@07@";
  if (speed < 9600) return "@0E@";
  if (speed < 14400) return "@0B@";
  return "@0F@";
}
// True for an hhmm time of day: 0 to 2359 with minutes 0 to 59.
bool IsTimeOfDay(int16_t time);
// Minutes from log-on to log-off (a log-off hour below the log-on hour is
// taken as after midnight); a full day (never listed) when either is not a
// time of day.
int16_t CallDuration(int16_t logonTime, int16_t logoffTime);

// Lists records 1 to recordCount of the store's read handle.
ListingTotals ListCallers(int32_t recordCount, const RunOptions& options, const BbsConfig& config,
                          const ExclusionList& exclusions, CallerStore* store,
                          DisplayFile* display);

}  // namespace visitlog
