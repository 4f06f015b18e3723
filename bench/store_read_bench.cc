// store_read_bench: the listing's reads of a large caller store against a
// plain sequential read of the same file. A store of 1,000,000 records is
// written in a temporary directory, then read record by record through
// OpenStoreForDisplay / ReadNextCaller and, for comparison, in 64 KiB reads.
//
//   store_read_bench [--records N]
#include <fcntl.h>
#include <unistd.h>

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
  return 0;
}
