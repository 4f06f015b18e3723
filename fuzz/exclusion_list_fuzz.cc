// VISITLOG.NOT: the sysop's exclusion list, a text file. The input becomes
// the list; the loaded entries are bounded and tested against a record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "board/exclusion_list.h"
#include "bulletin/caller_lines.h"
#include "support/fuzz_board.h"

using namespace visitlog;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::PutFile(fuzz::Board().Home + "/VISITLOG.NOT",
                std::string(reinterpret_cast<const char*>(data), size));
  fuzz::RunStep([&] {
    ExclusionList list = LoadExclusionList(fuzz::Names());
    if (list.Count < 0 || list.Count > kMaxExclusionEntries) __builtin_trap();
    for (int i = 0; i < list.Count; ++i) {
      if (list.Entries[static_cast<size_t>(i)].size() != kExclusionEntryWidth) __builtin_trap();
    }
    CallerRecord record;
    record.Node = 3;
    record.UserName = "TROUBLE MAKER";
    record.UserTag = "REGULAR";
    IsExcluded(record, list);
  });
  fuzz::EndOfRun();
  return 0;
}
