// short_writes: a library the run-log tests preload (LD_PRELOAD) into some
// nodes' runs, so that their writes to one file meet a disk that fills up in
// the middle of a write: the first write or writev to the file named by
// SHORT_WRITES_FILE (or pwrite) puts down only the first half of its bytes and returns
// that count, and every later one in the process fails with ENOSPC.
// SHORT_WRITES_PAUSE_US (microseconds) holds the process before the short
// write returns and again before an ftruncate of the file, as a node the
// system does not run for a moment, so that other nodes' appends fall
// between that write and whatever the node does next, and between what it
// looked at and its cut. Every other file passes unchanged.
//
// The file is told by its device and inode, looked up at each write, so a
// log that the run itself creates is known from its first write on. Works
// in Wine's processes too, whose WriteFile on an append handle ends in a
// pwrite (which on Linux appends on such a file whatever its offset).
#include <dlfcn.h>
#include <errno.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>

namespace {

using WriteFunction = ssize_t (*)(int, const void*, size_t);
using WritevFunction = ssize_t (*)(int, const struct iovec*, int);
using PwriteFunction = ssize_t (*)(int, const void*, size_t, off_t);
using TruncateFunction = int (*)(int, off_t);

WriteFunction RealWrite() {
  static auto real = reinterpret_cast<WriteFunction>(dlsym(RTLD_NEXT, "write"));
  return real;
}

WritevFunction RealWritev() {
  static auto real = reinterpret_cast<WritevFunction>(dlsym(RTLD_NEXT, "writev"));
  return real;
}

PwriteFunction RealPwrite(const char* name) {
  return reinterpret_cast<PwriteFunction>(dlsym(RTLD_NEXT, name));
}

TruncateFunction RealFtruncate() {
  static auto real = reinterpret_cast<TruncateFunction>(dlsym(RTLD_NEXT, "ftruncate"));
  return real;
}

bool IsTheFile(int fd) {
  const char* path = std::getenv("SHORT_WRITES_FILE");
  if (path == nullptr || *path == '\0') return false;
  struct stat named {};
  struct stat written {};
  return stat(path, &named) == 0 && fstat(fd, &written) == 0 && named.st_dev == written.st_dev &&
         named.st_ino == written.st_ino;
}

// Set by the short write: the disk is full from then on.
bool full = false;

void HoldForAMoment() {
  const char* pause = std::getenv("SHORT_WRITES_PAUSE_US");
  if (pause != nullptr) usleep(static_cast<useconds_t>(std::strtoul(pause, nullptr, 10)));
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  if (!IsTheFile(fd)) return RealWrite()(fd, data, size);
  if (full) {
    errno = ENOSPC;
    return -1;
  }
  if (size < 2) return RealWrite()(fd, data, size);
  full = true;
  const ssize_t written = RealWrite()(fd, data, size / 2);
  HoldForAMoment();
  return written;
}

extern "C" ssize_t writev(int fd, const struct iovec* parts, int count) {
  size_t size = 0;
  for (int i = 0; i < count; ++i) size += parts[i].iov_len;
  if (!IsTheFile(fd)) return RealWritev()(fd, parts, count);
  if (full) {
    errno = ENOSPC;
    return -1;
  }
  if (size < 2) return RealWritev()(fd, parts, count);
  full = true;
  // Half of the bytes, from as many of the parts as they take.
  struct iovec half[64];
  int taken = 0;
  size_t left = size / 2;
  for (int i = 0; i < count && left > 0 && taken < 64; ++i) {
    half[taken] = parts[i];
    if (half[taken].iov_len > left) half[taken].iov_len = left;
    left -= half[taken].iov_len;
    ++taken;
  }
  const ssize_t written = RealWritev()(fd, half, taken);
  HoldForAMoment();
  return written;
}

namespace {

ssize_t ShortPwrite(PwriteFunction real, int fd, const void* data, size_t size, off_t at) {
  if (!IsTheFile(fd)) return real(fd, data, size, at);
  if (full) {
    errno = ENOSPC;
    return -1;
  }
  if (size < 2) return real(fd, data, size, at);
  full = true;
  const ssize_t written = real(fd, data, size / 2, at);
  HoldForAMoment();
  return written;
}

}  // namespace

extern "C" ssize_t pwrite(int fd, const void* data, size_t size, off_t at) {
  static const PwriteFunction real = RealPwrite("pwrite");
  return ShortPwrite(real, fd, data, size, at);
}

extern "C" ssize_t pwrite64(int fd, const void* data, size_t size, off_t at) {
  static const PwriteFunction real = RealPwrite("pwrite64");
  return ShortPwrite(real, fd, data, size, at);
}

extern "C" int ftruncate(int fd, off_t length) {
  if (IsTheFile(fd)) HoldForAMoment();
  return RealFtruncate()(fd, length);
}
