// VISITLOG.DAT: the caller store as another node (or a damaged disk) left it.
// The input becomes the store; the run opens it for update on the fuzz day,
// captures the sample caller, and writes the display file from the
// store. Afterwards a store that the run kept must have the header of the
// current day (today's, or the next day's just before midnight) and count what
// the run counted, with every counted record in the file; the display file
// must hold no control byte but its line ends, and no negative figure.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/run_options.h"
#include "board/calendar.h"
#include "board/exclusion_list.h"
#include "bulletin/caller_lines.h"
#include "bulletin/display_file.h"
#include "bulletin/statistics.h"
#include "run/run_sequence.h"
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
  const CurrentDays days = CurrentDaysAt(date, fuzz::FuzzNow());
  CallerStore store;
  DisplayFile display;
  bool completed = fuzz::RunStep([&] {
    ExclusionList exclusions = LoadExclusionList(fuzz::Names());
    DropFileCall call = ReadCaller(config, fuzz::Names(), fuzz::FuzzNow());
    OpenStoreForUpdate(days, config, fuzz::Names(), &store);
    AppendCapturedCall(&call, &store);
    BeginDisplay(options, config, &store, &display);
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
    if (!HoldsCurrentDay(decoded, days)) __builtin_trap();
    if (decoded.RecordCount != store.RunCount) __builtin_trap();
    if (static_cast<int64_t>(after.size()) < CallerRecordOffset(decoded.RecordCount)) {
      __builtin_trap();
    }
    const std::string bulletin = tools::ReadFileBytes(board.DisplayDir(0) + "/TODAY.BBS");
    for (size_t i = 0; i < bulletin.size(); ++i) {
      const auto b = static_cast<unsigned char>(bulletin[i]);
      const bool lineEnd = (b == '\r' && i + 1 < bulletin.size() && bulletin[i + 1] == '\n') ||
                           (b == '\n' && i > 0 && bulletin[i - 1] == '\r');
      if ((b < 32 || b == 127) && !lineEnd) __builtin_trap();
    }
    // The footer after the rule holds only the program's own texts and
    // figures: a minus sign there is a negative figure.
    const size_t rule = bulletin.rfind("@30@  \xc4\xc4\xc4");
    if (rule != std::string::npos && bulletin.find('-', rule) != std::string::npos) {
      __builtin_trap();
    }
  }
  return 0;
}
