// DosFile on POSIX hosts: share modes as open-file-description locks on
// kShareLockOffset, positioned reads and writes with pread and pwrite.
#include "platform/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/clock.h"
#include "platform/dos_file_host.h"
#include "platform/failure.h"
#include "platform/failure_host.h"

namespace visitlog {

namespace {

FileFailure LastFailure() {
  return FailureFromErrno(errno);
}

// Takes the share lock for `mode` on fd, without waiting.
FileFailure TakeShareLock(int fd, ShareMode mode) {
  if (mode == ShareMode::ReadDenyNone) return {};
  struct flock lock {};
  lock.l_type = (mode == ShareMode::ReadDenyWrite) ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kShareLockOffset;
  lock.l_len = 1;
  if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return {};
  if (errno == EAGAIN || errno == EACCES) return FailureOf(kPermissionDenied);
  return LastFailure();
}

int OpenFlags(ShareMode mode) {
  switch (mode) {
    case ShareMode::ReadDenyNone:
    case ShareMode::ReadDenyWrite:
      return O_RDONLY;
    case ShareMode::ReadWriteDenyWrite:
      return O_RDWR | O_CREAT;
    case ShareMode::CreateDenyWrite:
      // Not O_TRUNC: the file is emptied only once the lock is ours, so a
      // refused open never destroys what another node is writing.
      return O_WRONLY | O_CREAT;
  }
  return O_RDONLY;
}

// The board's files are regular files. A FIFO, socket or device would make
// the open or a later read wait for another process, possibly while this run
// holds the caller store's update handle and every other node waits for it;
// it is refused at once with the failure a directory gives. The name is
// looked at before the open, so a device is never opened at all, and the
// opened file is looked at again, in case the name changed in between.
bool IsRegularFile(const struct stat& info) {
  return S_ISREG(info.st_mode);
}

// An open the system refuses only for a moment. While a lease on the file
// is being broken for this open (Samba's kernel oplocks: the oplock of an SMB
// client on the file server, given back within milliseconds of the break),
// a non-blocking open fails with EWOULDBLOCK; a signal may interrupt an open
// (EINTR). Such an open is tried again after a short pause; FIFOs, sockets
// and devices never get here (they are refused before, or fail at once).
bool RefusedForAMoment(int error) {
  return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

// How long a refusal for a moment is waited for before it counts as the file
// being held: the kernel itself takes a lease from a holder that has not let
// go after lease-break-time (/proc/sys/fs/lease-break-time, 45 seconds by
// default), so a longer refusal is no lease break.
constexpr double kMomentLimitSeconds = 50;
constexpr double kFirstPauseSeconds = 0.0005;
constexpr double kLongestPauseSeconds = 0.02;

FileFailure OpenRegularFile(const std::string& hostPath, ShareMode mode, int* fd) {
  struct stat info {};
  int opened = -1;
  double deadline = -1;
  double pause = kFirstPauseSeconds;
  while (true) {
    // Looked at again on every attempt, so a name that became a FIFO meanwhile
    // is still refused at once.
    if (stat(hostPath.c_str(), &info) == 0 && !IsRegularFile(info))
      return FailureOf(kPathFileAccess);
    // Non-blocking, so not even a FIFO put in place after that look can hold
    // the open; no terminal ever becomes the controlling one.
    opened = open(hostPath.c_str(), OpenFlags(mode) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (opened >= 0) break;
    const int error = errno;
    // A FIFO opened for writing with no reader.
    if (error == ENXIO) return FailureOf(kPathFileAccess);
    if (!RefusedForAMoment(error)) return LastFailure();
    const double now = MonotonicSeconds();
    if (deadline < 0) deadline = now + kMomentLimitSeconds;
    if (now >= deadline) return FailureFromErrno(error);
    SleepSeconds(pause);
    pause = std::min(pause * 2, kLongestPauseSeconds);
  }
  FileFailure failure;
  if (fstat(opened, &info) != 0) {
    failure = LastFailure();
  } else if (!IsRegularFile(info)) {
    failure = FailureOf(kPathFileAccess);
  }
  if (failure) {
    close(opened);
    return failure;
  }
  // Regular files from here on: reads and writes as usual.
  const int flags = fcntl(opened, F_GETFL);
  if (flags >= 0) fcntl(opened, F_SETFL, flags & ~O_NONBLOCK);
  *fd = opened;
  return {};
}

}  // namespace

FileFailure OpenHostFile(const std::string& hostPath, ShareMode mode, int* fdOut) {
  int fd = -1;
  if (FileFailure failure = OpenRegularFile(hostPath, mode, &fd)) return failure;
  if (FileFailure failure = TakeShareLock(fd, mode)) {
    close(fd);
    return failure;
  }
  if (mode == ShareMode::CreateDenyWrite && ftruncate(fd, 0) != 0) {
    FileFailure failure = LastFailure();
    close(fd);
    return failure;
  }
  *fdOut = fd;
  return {};
}

FileFailure CloseHostFile(int fd) {
  // Closing the description releases its share lock.
  if (close(fd) != 0 && errno != EINTR) return LastFailure();
  return {};
}

FileFailure ReadNextHostBytes(int fd, char* buffer, size_t size, size_t* got) {
  *got = 0;
  while (true) {
    ssize_t n = read(fd, buffer, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastFailure();
    }
    *got = static_cast<size_t>(n);
    return {};
  }
}

FileFailure DeleteHostFile(const std::string& hostPath) {
  if (unlink(hostPath.c_str()) != 0) return LastFailure();
  return {};
}

FileFailure ProbeHostFile(const std::string& hostPath, ShareMode mode, bool* held) {
  *held = false;
  struct stat info {};
  if (stat(hostPath.c_str(), &info) == 0) {
    if (!IsRegularFile(info)) return FailureOf(kPathFileAccess);
    // The mode's access without O_CREAT, and without the lock: nothing is
    // made, emptied or held. Locks are byte locks here, so another node's
    // handle never refuses the open itself.
    int flags = O_RDONLY;
    if (mode == ShareMode::ReadWriteDenyWrite) flags = O_RDWR;
    if (mode == ShareMode::CreateDenyWrite) flags = O_WRONLY;
    const int fd = open(hostPath.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
      // A lease being broken for this open refuses it for a moment only.
      if (RefusedForAMoment(errno)) return {};
      return LastFailure();
    }
    close(fd);
    return {};
  }
  if (errno != ENOENT) return LastFailure();
  if (mode != ShareMode::ReadWriteDenyWrite && mode != ShareMode::CreateDenyWrite) {
    return LastFailure();
  }
  // The file would be made: its directory must let this account add a name
  // (write) and reach it (search).
  const size_t slash = hostPath.find_last_of('/');
  const std::string directory =
      slash == std::string::npos ? std::string(".") : hostPath.substr(0, slash + 1);
  if (faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return LastFailure();
  return {};
}

FileFailure ReadHostAt(int fd, int64_t offset, uint8_t* buffer, size_t size, size_t* got) {
  *got = 0;
  while (*got < size) {
    ssize_t n = pread(fd, buffer + *got, size - *got,
                      static_cast<off_t>(offset + static_cast<int64_t>(*got)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastFailure();
    }
    if (n == 0) break;
    *got += static_cast<size_t>(n);
  }
  return {};
}

FileFailure WriteHostAt(int fd, int64_t offset, const uint8_t* bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = pwrite(fd, bytes + done, size - done,
                       static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastFailure();
    }
    done += static_cast<size_t>(n);
  }
  return {};
}

FileFailure HostFileLength(int fd, int64_t* length) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return LastFailure();
  *length = static_cast<int64_t>(info.st_size);
  return {};
}

}  // namespace visitlog
