// The statistics footer of the display file: filler lines and the rule, the
// calls and average connection, the total usage and its efficiency, the
// board's pause codes; then both files are closed and, under -k, DOOR.SYS
// is deleted.
#pragma once

#include <string>
#include <string_view>

#include "base/file_names.h"
#include "base/run_options.h"
#include "bulletin/caller_lines.h"
#include "bulletin/display_file.h"
#include "platform/clock.h"
#include "store/caller_store.h"

namespace visitlog {

// left, blanks, right: 79 characters with the right text ending in column 79.
std::string JoinLeftRight(std::string_view left, std::string_view right);
int ActiveNodes(const ListingTotals& totals, bool restrictToNode);
// The two statistics texts (79 characters each, without colour codes).
std::string CallsLineText(const ListingTotals& totals);
std::string UsageLineText(const ListingTotals& totals, bool restrictToNode, int hour, int minute);

// The footer, both files closed, and DOOR.SYS deleted under -k. Returns
// whether -k deleted DOOR.SYS (a failed deletion is ignored, as is a file
// already gone).
bool WriteStatistics(const ListingTotals& totals, const RunOptions& options,
                     const LocalDateTime& now, const FileNames& names, CallerStore* store,
                     DisplayFile* display);

}  // namespace visitlog
