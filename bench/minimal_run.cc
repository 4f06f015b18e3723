// minimal_run <store> <display-file> <display-bytes> <caller-line-bytes>:
// the file work every correct run on an empty store must do, and no more.
// Started in a node's work directory like the program, it:
//   - opens MAKEWILD.DAT, CONFDESC.DAT and ALLUSERS.DAT each twice: once and
//     closed at once (the reachability test), then for reading the fields the
//     program reads, at the same offsets and sizes;
//   - reads VISITLOG.NOT and DOOR.SYS whole, and the last 81 bytes of the
//     activity log (VISITLOG.NOT and the log may be missing, as for the
//     program);
//   - opens `store` (a copy of the caller store, so the real one is left to
//     the program) read-only with a shared lock and closes it (the wait
//     test), then for update with an exclusive lock, reads the header,
//     appends one 77-byte record and rewrites the header;
//   - creates `display-file` under an exclusive lock, opens the store again
//     for reading, and writes as many bytes as the program's display file
//     in three writes (header, one caller line per record, footer);
//   - learns today's local date and prints two console lines.
// Locks are plain fcntl open-file-description locks at the program's lock
// offset. What it leaves out is what the program adds beyond that work: the
// case-blind resolution of each path, the look at each file before it is
// opened (so a device or FIFO is never opened), the options, the parsing
// and the formatting. Plain POSIX calls; run_bench sets the program beside it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr off_t kLockOffset = 2147483632;
constexpr size_t kHeaderBytes = 12;
constexpr size_t kRecordBytes = 77;

bool Lock(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = kLockOffset;
  lock.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// The reachability test, then the reads at offsets.
struct Field {
  off_t Offset;
  size_t Bytes;
};

bool ReadFields(const char* path, const Field* fields, size_t count) {
  int probe = open(path, O_RDONLY | O_CLOEXEC);
  if (probe < 0) return false;
  close(probe);
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[1024];
  bool ok = true;
  for (size_t i = 0; i < count; ++i)
    ok = ok && pread(fd, buffer, fields[i].Bytes, fields[i].Offset) >= 0;
  close(fd);
  return ok;
}

bool ReadWhole(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[4096];
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
  close(fd);
  return true;
}

bool ReadTail(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  char buffer[81];
  bool ok = fstat(fd, &st) == 0;
  const off_t from = st.st_size > 81 ? st.st_size - 81 : 0;
  ok = ok && pread(fd, buffer, sizeof buffer, from) >= 0;
  close(fd);
  return ok;
}

uint32_t CountOf(const char* header) {
  uint32_t count = 0;
  for (int i = 0; i < 4; ++i)
    count |= static_cast<uint32_t>(static_cast<unsigned char>(header[8 + i])) << (8 * i);
  return count;
}

bool WriteAll(int fd, const char* bytes, size_t size, off_t at) {
  return pwrite(fd, bytes, size, at) == static_cast<ssize_t>(size);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const char* store = argv[1];
  const char* display = argv[2];
  const size_t displayBytes = std::strtoul(argv[3], nullptr, 10);
  const size_t lineBytes = std::strtoul(argv[4], nullptr, 10);

  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  static const char kFirstLine[] = "VISITLOG, the day's callers\r\n";
  bool ok = write(1, kFirstLine, sizeof kFirstLine - 1) > 0;

  static const Field kConfig[] = {{64, 31}, {6, 16}, {22, 16}, {163, 68}, {794, 1}, {803, 2}};
  static const Field kConferences[] = {{179, 68}, {451, 68}};
  static const Field kUser[] = {{878, 870}};
  ok = ReadFields("../../MAKEWILD.DAT", kConfig, 6) && ok;
  ok = ReadFields("../../CONFDESC.DAT", kConferences, 2) && ok;
  ReadWhole("../../VISITLOG.NOT");  // optional, as for the program

  // The store's wait test, then its update handle.
  int wait = open(store, O_RDONLY | O_CLOEXEC);
  ok = wait >= 0 && Lock(wait, F_RDLCK) && ok;
  if (wait >= 0) close(wait);
  int update = open(store, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (update < 0 || !Lock(update, F_WRLCK)) return 1;
  char header[kHeaderBytes] = {};
  ok = pread(update, header, kHeaderBytes, 0) == static_cast<ssize_t>(kHeaderBytes) && ok;
  uint32_t count = CountOf(header);

  ok = ReadWhole("DOOR.SYS") && ok;
  ok = ReadFields("../../DATA/ALLUSERS.DAT", kUser, 1) && ok;
  ReadTail("../../ACTIVITY.001");  // optional, as for the program

  char record[kRecordBytes];
  std::memset(record, ' ', sizeof record);
  ok = WriteAll(update, record, kRecordBytes,
                static_cast<off_t>(kHeaderBytes + kRecordBytes * count)) &&
       ok;
  ++count;
  for (int i = 0; i < 4; ++i) header[8 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
  ok = WriteAll(update, header, kHeaderBytes, 0) && ok;
  close(update);

  // The display file and the store's read handle.
  int out = open(display, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (out < 0 || !Lock(out, F_WRLCK) || ftruncate(out, 0) != 0) return 1;
  int in = open(store, O_RDONLY | O_CLOEXEC);
  if (in < 0) return 1;
  ok = pread(in, header, kHeaderBytes, 0) == static_cast<ssize_t>(kHeaderBytes) && ok;
  const size_t linesBytes = std::min<size_t>(displayBytes, lineBytes * count);
  const size_t headBytes = (displayBytes - linesBytes) / 2;
  const size_t footBytes = displayBytes - linesBytes - headBytes;
  static char text[1 << 16];
  std::memset(text, ' ', sizeof text);
  if (displayBytes > sizeof text) return 1;
  ok = WriteAll(out, text, headBytes, 0) && ok;
  static char records[1 << 16];
  const size_t storeBytes = std::min<size_t>(sizeof records, kRecordBytes * count);
  ok = pread(in, records, storeBytes, kHeaderBytes) >= 0 && ok;
  ok = WriteAll(out, text, linesBytes, static_cast<off_t>(headBytes)) && ok;
  ok = WriteAll(out, text, footBytes, static_cast<off_t>(headBytes + linesBytes)) && ok;
  close(in);
  close(out);

  static const char kLastLine[] = "Quiet Mode -- Processing Callers ... done\r\n";
  ok = write(1, kLastLine, sizeof kLastLine - 1) > 0 && ok;
  return ok ? 0 : 1;
}
