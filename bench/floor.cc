// floor <store> <output> <bytes> <line-bytes>: the least a run on a store can
// cost. Reads the caller store's header and records in order and writes
// <bytes> bytes: one line of <line-bytes> bytes (CR LF included) per record,
// carrying the record's bytes, then blank lines for the rest (the header and
// the statistics of the display file). Both files go through stdio with
// 64 KiB buffers, the sizes the program reads and writes in, so the floor
// makes as few system calls as the program. The run benchmark (run_bench)
// sets the visitlog binary's time and memory beside this one's.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kBufferSize = 64 * 1024;
constexpr size_t kRecordSize = 77;
constexpr long long kLongestLine = 512;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: floor <store> <output> <bytes> <line-bytes>\n");
    return 2;
  }
  const long long total = std::atoll(argv[3]);
  const long long lineLength = std::clamp(std::atoll(argv[4]), 2LL, kLongestLine);
  FILE* in = std::fopen(argv[1], "rb");
  FILE* out = std::fopen(argv[2], "wb");
  if (in == nullptr || out == nullptr) return 1;
  static char inBuffer[kBufferSize];
  static char outBuffer[kBufferSize];
  std::setvbuf(in, inBuffer, _IOFBF, sizeof inBuffer);
  std::setvbuf(out, outBuffer, _IOFBF, sizeof outBuffer);
  unsigned char header[12] = {};
  if (std::fread(header, 1, sizeof header, in) != sizeof header) return 1;
  const int32_t count = static_cast<int32_t>(header[8] | header[9] << 8 | header[10] << 16 |
                                             static_cast<uint32_t>(header[11]) << 24);
  char line[kLongestLine];
  std::memset(line, ' ', sizeof line);
  unsigned char record[kRecordSize];
  long long written = 0;
  const size_t carried = static_cast<size_t>(std::min<long long>(lineLength - 2, kRecordSize));
  for (int32_t k = 0; k < count && written + lineLength <= total; ++k) {
    if (std::fread(record, 1, sizeof record, in) != sizeof record) break;
    // The line carries the record's bytes, so the read cannot be left out.
    std::memcpy(line, record, carried);
    line[lineLength - 2] = '\r';
    line[lineLength - 1] = '\n';
    std::fwrite(line, 1, static_cast<size_t>(lineLength), out);
    written += lineLength;
  }
  std::memset(line, ' ', sizeof line);
  while (written < total) {
    long long piece = std::min(total - written, 81LL);
    if (piece >= 2) {
      line[piece - 2] = '\r';
      line[piece - 1] = '\n';
    }
    std::fwrite(line, 1, static_cast<size_t>(piece), out);
    if (piece >= 2) line[piece - 2] = line[piece - 1] = ' ';
    written += piece;
  }
  std::fclose(in);
  return std::fclose(out) == 0 ? 0 : 1;
}
