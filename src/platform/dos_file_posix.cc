// DosFile on POSIX hosts: share modes as open-file-description locks on
// kShareLockOffset, positioned reads and writes with pread and pwrite.
#include "platform/dos_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/board_owner.h"
#include "platform/clock.h"
#include "platform/dos_file_host.h"
#include "platform/failure.h"
#include "platform/failure_host.h"
#include "platform/wait_bound.h"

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
// A look (LookWithoutBreaking) never waits that long for anything.
constexpr double kLookMomentLimitSeconds = 2;
constexpr double kFirstPauseSeconds = 0.0005;
constexpr double kLongestPauseSeconds = 0.02;

// What other processes hold on one file now, as /proc/locks lists it
// (Linux): a lease (Samba's kernel oplock for an SMB client, or any
// process's F_SETLEASE) and a lock on the share byte.
struct Holds {
  bool WriteLease = false;  // a write lease, or one being broken: any open waits for it
  bool ReadLease = false;   // a read lease: an open for writing waits for it
  bool ShareLock = false;   // a lock on kShareLockOffset: a run's share lock waits for it
};

Holds HoldsOn(const struct stat& info) {
  Holds holds;
  FILE* locks = std::fopen("/proc/locks", "re");
  if (locks == nullptr) return holds;
  char line[256];
  while (std::fgets(line, sizeof line, locks) != nullptr) {
    // "<id>: <class> <state> <READ|WRITE|UNLCK> <pid> <major>:<minor>:<inode> <start> <end>";
    // a waiter's line has "->" after the id.
    char kind[16] = "";
    char state[16] = "";
    char access[16] = "";
    char pid[24] = "";
    unsigned major = 0;
    unsigned minor = 0;
    unsigned long long inode = 0;
    char start[24] = "";
    char end[24] = "";
    const char* fields = std::strchr(line, ':');
    if (fields == nullptr) continue;
    if (std::sscanf(fields + 1, "%15s %15s %15s %23s %x:%x:%llu %23s %23s", kind, state, access,
                    pid, &major, &minor, &inode, start, end) != 9) {
      continue;
    }
    if (major != major(info.st_dev) || minor != minor(info.st_dev) ||
        inode != static_cast<unsigned long long>(info.st_ino)) {
      continue;
    }
    if (std::strcmp(kind, "LEASE") == 0) {
      // A lease being broken lists what it is broken to; until then it is
      // still the write lease it was.
      if (std::strcmp(state, "ACTIVE") != 0 || std::strcmp(access, "WRITE") == 0) {
        holds.WriteLease = true;
      } else {
        holds.ReadLease = true;
      }
      continue;
    }
    const long long first = std::strtoll(start, nullptr, 10);
    const bool toEnd = std::strcmp(end, "EOF") == 0;
    const long long last = toEnd ? 0 : std::strtoll(end, nullptr, 10);
    if (first <= kShareLockOffset && (toEnd || last >= kShareLockOffset)) holds.ShareLock = true;
  }
  std::fclose(locks);
  return holds;
}

// An account's name ("bbs"), or its number when it has none ("uid 1234").
std::string AccountName(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr) {
    return found->pw_name;
  }
  return "uid " + std::to_string(uid);
}

// The failure of an open that a look refuses, so as not to break a lease.
FileFailure HeldByAnother() {
  return FailureWithHostText(kPermissionDenied, "held by another process now (a lease on it)");
}

FileFailure OpenRegularFile(const std::string& hostPath, ShareMode mode, int* fd) {
  struct stat info {};
  if (LookingOnly()) {
    // A look opens for reading only, and never breaks another's lease.
    if (mode != ShareMode::ReadDenyNone) {
      return FailureWithHostText(kPermissionDenied, "a check opens nothing for writing");
    }
    if (stat(hostPath.c_str(), &info) == 0 && IsRegularFile(info) && HoldsOn(info).WriteLease) {
      return HeldByAnother();
    }
  }
  int opened = -1;
  double deadline = -1;
  double pause = kFirstPauseSeconds;
  bool existed = false;  // before the open that succeeded: else that open made it
  while (true) {
    // Looked at again on every attempt, so a name that became a FIFO meanwhile
    // is still refused at once.
    existed = stat(hostPath.c_str(), &info) == 0;
    if (existed && !IsRegularFile(info)) return FailureOf(kPathFileAccess);
    // Non-blocking, so not even a FIFO put in place after that look can hold
    // the open; no terminal ever becomes the controlling one.
    opened = open(hostPath.c_str(), OpenFlags(mode) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (opened >= 0) break;
    const int error = errno;
    // A FIFO opened for writing with no reader.
    if (error == ENXIO) return FailureOf(kPathFileAccess);
    if (!RefusedForAMoment(error)) return LastFailure();
    const double now = MonotonicSeconds();
    if (deadline < 0)
      deadline = now + (LookingOnly() ? kLookMomentLimitSeconds : kMomentLimitSeconds);
    // Past this open's own limit, or the run's bound on all its waiting.
    if (now >= deadline || !PauseForOthers(pause)) return FailureFromErrno(error);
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
  // A file made by a run as root is the board's, not root's.
  if (!existed && (OpenFlags(mode) & O_CREAT) != 0) GiveToItsDirectoryOwner(opened, hostPath);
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

FileFailure FlushHostFile(int fd) {
  while (fsync(fd) != 0) {
    if (errno != EINTR) return LastFailure();
  }
  return {};
}

FileFailure MakeHostDirectory(const std::string& hostPath) {
  if (mkdir(hostPath.c_str(), 0777) == 0) {
    // Made by a run as root: the board's, as the files kept in it will be.
    const int made = open(hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (made >= 0) {
      GiveToItsDirectoryOwner(made, hostPath);
      close(made);
    }
    return {};
  }
  const int error = errno;
  struct stat info {};
  if (error == EEXIST) {
    if (stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return {};
    return FailureOf(kPathFileAccess);
  }
  return FailureFromErrno(error);
}

FileFailure ProbeHostFile(const std::string& hostPath, ShareMode mode, bool* held) {
  *held = false;
  const bool writes = mode == ShareMode::ReadWriteDenyWrite || mode == ShareMode::CreateDenyWrite;
  struct stat info {};
  if (stat(hostPath.c_str(), &info) == 0) {
    if (!IsRegularFile(info)) return FailureOf(kPathFileAccess);
    // Only asked of the host, never opened: an open for writing shows as a
    // written file to inotify and breaks another process's read lease.
    int rights = R_OK;
    if (mode == ShareMode::ReadWriteDenyWrite) rights = R_OK | W_OK;
    if (mode == ShareMode::CreateDenyWrite) rights = W_OK;
    if (faccessat(AT_FDCWD, hostPath.c_str(), rights, AT_EACCESS) != 0) {
      const int error = errno;
      // Most often a file another account made (a trial run as root, say):
      // the sysop is told whose it is.
      if (error == EACCES && writes && info.st_uid != geteuid()) {
        return FailureWithHostText(kPermissionDenied, std::string(std::strerror(error)) +
                                                          ", owned by " + AccountName(info.st_uid) +
                                                          ", not by this account, " +
                                                          AccountName(geteuid()));
      }
      return FailureFromErrno(error);
    }
    const Holds holds = HoldsOn(info);
    const bool lockHeld = mode != ShareMode::ReadDenyNone && holds.ShareLock;
    if (holds.WriteLease || lockHeld || (writes && holds.ReadLease)) {
      *held = true;
      return FailureWithHostText(
          kPermissionDenied,
          lockHeld ? "held by another process now" : "held by another process now (a lease on it)");
    }
    return {};
  }
  if (errno != ENOENT || !writes) return LastFailure();
  // The file would be made: its directory must let this account add a name
  // (write) and reach it (search).
  const size_t slash = hostPath.find_last_of('/');
  const std::string directory =
      slash == std::string::npos ? std::string(".") : hostPath.substr(0, slash + 1);
  if (faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return LastFailure();
  return {};
}

FileFailure ProbeHostDelete(const std::string& hostPath) {
  struct stat info {};
  if (lstat(hostPath.c_str(), &info) != 0) return LastFailure();
  // Removing a name is writing its directory.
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
