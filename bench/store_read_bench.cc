// store_read_bench: the listing's reads of a large caller store against a
// plain sequential read of the same file. A store of 1,000,000 records is
// written in a temporary directory, then read record by record through
// OpenStoreForDisplay / ReadNextCaller and, for comparison, in 64 KiB reads.
// Then the look for the same call that a run makes under the update handle
// before it appends (HoldsSameCall over the last kLookBackRecords records),
// for a call the store does not hold (the whole window compared), against
// opening the store for update.
//
//   store_read_bench [--records N]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/file_names.h"
#include "board/bbs_config.h"
#include "current_directory.h"
#include "store/caller_store.h"
#include "store/store_format.h"
#include "temp_tree.h"

using namespace visitlog;

namespace {

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  int64_t records = 1000000;
  if (argc == 3 && std::string(argv[1]) == "--records") records = std::atoll(argv[2]);
  tools::TempTree tree("store-bench");
  tools::CurrentDirectory inTree(tree.Path());
  const int32_t dayKey = 261222;

  {
    std::string bytes(kStoreHeaderSize, '\0');
    StoreHeader header{kStoreVersion, dayKey, static_cast<int32_t>(records)};
    HeaderBytes h = EncodeStoreHeader(header);
    bytes.assign(h.begin(), h.end());
    CallerRecord record;
    record.UserName = "Caller";
    record.From = "Somewhere";
    record.UserTag = "REGULAR";
    for (int64_t k = 0; k < records; ++k) {
      record.CallCount = static_cast<int16_t>(k);
      RecordBytes r = EncodeCallerRecord(record);
      bytes.append(r.begin(), r.end());
    }
    tools::WriteFileBytes(tree.Join("VISITLOG.DAT"), bytes);
  }

  // Plain sequential read, 64 KiB at a time.
  auto start = std::chrono::steady_clock::now();
  int fd = open("VISITLOG.DAT", O_RDONLY);
  std::vector<char> buffer(65536);
  int64_t total = 0;
  while (true) {
    ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n <= 0) break;
    total += n;
  }
  close(fd);
  const double plain = Since(start);

  BbsConfig config;
  config.DataPath = ".\\";
  FileNames names = LoadFileNames();
  CallerStore store;
  start = std::chrono::steady_clock::now();
  int32_t count = OpenStoreForUpdate(dayKey, config, names, &store);
  CloseStore(&store);
  OpenStoreForDisplay(&store);
  int64_t sum = 0;
  for (int32_t k = 0; k < count; ++k) sum += ReadNextCaller(&store).CallCount;
  CloseStoreForDisplay(&store);
  const double listing = Since(start);

  std::printf("%lld records (%lld bytes): sequential read %.3f s, store listing %.3f s (%.2fx)%s\n",
              static_cast<long long>(count), static_cast<long long>(total), plain, listing,
              listing / plain, sum == 0 && count > 1 ? " (check sum 0?)" : "");

  // The same node, times and number of calls as stored calls, another name:
  // every record of the window is compared, none matches.
  CallerRecord absent;
  absent.UserName = "Caller Who Never Called";
  constexpr int kLooks = 1000;
  int found = 0;
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < kLooks; ++i) {
    CallerStore update;
    OpenStoreForUpdate(dayKey, config, names, &update);
    CloseStore(&update);
  }
  const double opening = Since(start) / kLooks;
  CallerStore update;
  OpenStoreForUpdate(dayKey, config, names, &update);
  start = std::chrono::steady_clock::now();
  for (int i = 0; i < kLooks; ++i) found += HoldsSameCall(absent, &update) ? 1 : 0;
  const double look = Since(start) / kLooks;
  CloseStore(&update);
  std::printf(
      "look for the same call over the last %d records (%zu bytes): %.1f us a run; "
      "opening the store for update %.1f us%s\n",
      std::min<int>(kLookBackRecords, count),
      static_cast<size_t>(std::min<int>(kLookBackRecords, count)) * kCallerRecordSize, look * 1e6,
      opening * 1e6, found != 0 ? " (found a call that is not there?)" : "");
  return 0;
}
