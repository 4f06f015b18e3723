// DOOR.SYS: the drop file the board leaves in the node's work directory. The
// input becomes node 1's DOOR.SYS; the capture runs against the sample board
// in the program's order (the caller read, then a store of today holding no
// calls opened for update and the call appended), and the store must
// afterwards hold 0 or 1 records with a header of today.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sample_board.h"
#include "store/caller_capture.h"
#include "store/caller_store.h"
#include "support/fuzz_board.h"
#include "temp_tree.h"

using namespace visitlog;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const tools::SampleBoard& board = fuzz::Board();
  fuzz::PutFile(board.NodeDir(1) + "/DOOR.SYS",
                std::string(reinterpret_cast<const char*>(data), size));
  fuzz::PutFile(board.StorePath(), tools::StoreBytes(fuzz::kFuzzDayKey, {}));
  BbsConfig config = fuzz::SampleConfig();
  CallerStore store;
  bool completed = fuzz::RunStep([&] {
    DropFileCall call = ReadCaller(config, fuzz::Names(), fuzz::FuzzNow());
    OpenStoreForUpdate(fuzz::kFuzzDayKey, config, fuzz::Names(), &store);
    AppendCapturedCall(&call, &store);
    CloseStore(&store);
  });
  fuzz::EndOfRun();
  int32_t dayKey = 0;
  int32_t count = -1;
  tools::ParseStoreRecords(tools::ReadFileBytes(board.StorePath()), &dayKey, &count);
  if (dayKey != fuzz::kFuzzDayKey || count < 0 || count > 1) __builtin_trap();
  if (completed && count != store.RunCount) __builtin_trap();
  return 0;
}
