// VISITLOG.DAT: the caller store as another node (or a damaged disk) left it.
// The input becomes the store; the run opens it for update on the fuzz day,
// captures the sample caller, and writes the display file from the
// store. Afterwards a store that the run kept must have today's header and
// count what the run counted, with every counted record in the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "board/calendar.h"
#include "board/exclusion_list.h"
#include "bulletin/caller_lines.h"
#include "bulletin/display_file.h"
#include "bulletin/statistics.h"
#include "run/run_options.h"
#include "sample_board.h"
#include "store/caller_capture.h"
#include "store/caller_store.h"
#include "store/store_format.h"
#include "support/fuzz_board.h"
#include "temp_tree.h"

using namespace visitlog;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const tools::SampleBoard& board = fuzz::Board();
  fuzz::PutFile(board.StorePath(), std::string(reinterpret_cast<const char*>(data), size));
  const std::string dropFile = board.NodeDir(1) + "/DOOR.SYS";
  fuzz::RestoreBoardFile(dropFile);
  BbsConfig config = fuzz::SampleConfig();
  RunOptions options;
  options.DisplayName = "TODAY";
  options.UseDisplayDir = true;
  options.IncludeLocal = (size & 1) != 0;
  options.PostDroppedCarrier = (size & 2) != 0;
  options.RestrictToNode = (size & 4) != 0;
  CalendarDate date = BuildCalendarDate(2026, 12, 22);
  CallerStore store;
  DisplayFile display;
  bool completed = fuzz::RunStep([&] {
    ExclusionList exclusions = LoadExclusionList(fuzz::Names());
    OpenStoreForUpdate(fuzz::kFuzzDayKey, config, fuzz::Names(), &store);
    CaptureCaller(config, fuzz::Names(), fuzz::FuzzNow(), &store);
    SwitchStoreToReadingAndCreateDisplay(options, config, &store, &display);
    WriteDisplayHeader(config, date, &display);
    ListingTotals totals =
        ListCallers(store.RunCount, options, config, exclusions, &store, &display);
    WriteStatistics(totals, options, fuzz::FuzzNow(), fuzz::Names(), &store, &display);
  });
  fuzz::EndOfRun();
  if (completed) {
    std::string after = tools::ReadFileBytes(board.StorePath());
    if (after.size() < kStoreHeaderSize) __builtin_trap();
    HeaderBytes header{};
    std::copy_n(after.begin(), kStoreHeaderSize, header.begin());
    StoreHeader decoded = DecodeStoreHeader(header);
    if (decoded.Version != kStoreVersion || decoded.DayKey != fuzz::kFuzzDayKey) __builtin_trap();
    if (decoded.RecordCount != store.RunCount) __builtin_trap();
    if (static_cast<int64_t>(after.size()) < CallerRecordOffset(decoded.RecordCount)) {
      __builtin_trap();
    }
  }
  return 0;
}
