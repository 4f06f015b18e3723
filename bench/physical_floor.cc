// physical_floor <store> <output> <bytes>: what the machine itself needs for
// a run on a store, with no work per record. Reads the caller store whole,
// then creates (or empties) <output> and writes <bytes> blank bytes to it;
// both in calls of 1 MiB, plain POSIX read and write, so the system calls are
// as few as they can be and nothing is parsed, formatted or copied. No
// program that reads every record and writes the display file can be faster
// on the same machine; run_bench prints the program's ratio to it.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kCallSize = size_t{1} << 20;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const long long total = std::atoll(argv[3]);
  static char buffer[kCallSize];
  int in = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (in < 0) return 1;
  ssize_t got = 0;
  while ((got = read(in, buffer, sizeof buffer)) > 0) {
  }
  close(in);
  if (got < 0) return 1;
  int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return 1;
  std::memset(buffer, ' ', sizeof buffer);
  for (long long written = 0; written < total;) {
    const size_t piece = static_cast<size_t>(std::min<long long>(total - written, kCallSize));
    const ssize_t put = write(out, buffer, piece);
    if (put <= 0) return 1;
    written += put;
  }
  return close(out) == 0 ? 0 : 1;
}
