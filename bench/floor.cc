// floor <store> <output> <bytes>: the least a run on a store can cost. Reads
// the caller store's header and records in order through buffered stdio and
// writes <bytes> bytes of CR LF lines, one line per record (plus filler
// lines for the rest), through buffered stdio. The run benchmark
// (run_bench) sets the visitlog binary's time and memory beside this one's.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: floor <store> <output> <bytes>\n");
    return 2;
  }
  const long long total = std::atoll(argv[3]);
  FILE* in = std::fopen(argv[1], "rb");
  FILE* out = std::fopen(argv[2], "wb");
  if (in == nullptr || out == nullptr) return 1;
  unsigned char header[12] = {};
  if (std::fread(header, 1, sizeof header, in) != sizeof header) return 1;
  const int32_t count = static_cast<int32_t>(header[8] | header[9] << 8 | header[10] << 16 |
                                             static_cast<uint32_t>(header[11]) << 24);
  // Lines of equal length share the bytes; a line holds at least CR LF.
  long long lineLength = count > 0 ? total / (count + 8) : 0;
  if (lineLength < 2) lineLength = 2;
  if (lineLength > 512) lineLength = 512;
  char line[512];
  std::memset(line, ' ', sizeof line);
  unsigned char record[77];
  long long written = 0;
  for (int32_t k = 0; k < count && written + lineLength <= total; ++k) {
    if (std::fread(record, 1, sizeof record, in) != sizeof record) break;
    // The line carries the record's bytes, so the read cannot be left out.
    std::memcpy(line, record, static_cast<size_t>(std::min<long long>(lineLength - 2, 77)));
    line[lineLength - 2] = '\r';
    line[lineLength - 1] = '\n';
    std::fwrite(line, 1, static_cast<size_t>(lineLength), out);
    written += lineLength;
  }
  std::memset(line, ' ', sizeof line);
  while (written < total) {
    long long piece = total - written < 81 ? total - written : 81;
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
