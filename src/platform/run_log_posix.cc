// The run log on POSIX hosts: each line appended under the log's lock, an
// open-file-description lock on kShareLockOffset as the caller store's
// share locks are (so it reaches other machines through NFS and SMB the same
// way, and meets a Windows node's LockFileEx there).
#include "platform/run_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/board_owner.h"
#include "platform/clock.h"
#include "platform/dos_file.h"
#include "platform/failure.h"
#include "platform/failure_host.h"
#include "platform/wait_bound.h"

namespace visitlog {

namespace {

// Held: for over kRunLogLockSeconds; HeldPastBound: when the run had
// waited for other processes all it may.
enum class LogLock { Taken, Held, HeldPastBound, NotKept };

// Takes the log's lock, waiting at most kRunLogLockSeconds while another
// run has it, and no longer than the run's bound on waiting leaves.
// NotKept: the file system keeps no locks.
LogLock TakeLogLock(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kShareLockOffset;
  lock.l_len = 1;
  double deadline = -1;
  double pause = 0.0002;
  while (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EACCES) return LogLock::NotKept;
    const double now = MonotonicSeconds();
    if (deadline < 0) deadline = now + kRunLogLockSeconds;
    if (now >= deadline) return LogLock::Held;
    if (!PauseForOthers(pause)) return LogLock::HeldPastBound;
    pause = std::min(pause * 2, 0.005);
  }
  return LogLock::Taken;
}

// Writes all of `line` at the end of the file, going on after a write the
// disk took in part (room may have come meanwhile); the bytes written.
size_t AppendAll(int fd, std::string_view line, int* error) {
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t written = write(fd, line.data() + done, line.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      *error = written < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<size_t>(written);
  }
  return done;
}

}  // namespace

FileFailure ProbeRunLog(const std::string& hostPath) {
  struct stat info {};
  if (stat(hostPath.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) return FailureOf(kPathFileAccess);
    if (faccessat(AT_FDCWD, hostPath.c_str(), W_OK, AT_EACCESS) != 0)
      return FailureFromErrno(errno);
    return {};
  }
  if (errno != ENOENT) return FailureFromErrno(errno);
  const size_t slash = hostPath.find_last_of('/');
  const std::string directory =
      slash == std::string::npos ? std::string(".") : hostPath.substr(0, slash + 1);
  if (stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return FailureWithHostText(kPathNotFound, kRunLogNoDirectoryReason);
  }
  if (faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    return FailureFromErrno(errno);
  }
  return {};
}

FileFailure AppendRunLogLine(const std::string& hostPath, std::string_view line) {
  // O_APPEND makes the move to the end and the write one step, on every
  // process; O_NONBLOCK keeps a FIFO put in the log's place from holding the run.
  struct stat there {};
  const bool existed = lstat(hostPath.c_str(), &there) == 0;
  int fd = open(hostPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                0644);
  if (fd < 0) return FailureFromErrno(errno);
  // A log made by a run as root is the board's, so its account can add to it.
  if (!existed) GiveToItsDirectoryOwner(fd, hostPath);
  const LogLock lock = TakeLogLock(fd);
  if (lock == LogLock::Held || lock == LogLock::HeldPastBound) {
    close(fd);
    return FailureWithHostText(
        kPermissionDenied, lock == LogLock::Held ? kRunLogHeldReason : kRunLogHeldPastBoundReason);
  }
  struct stat before {};
  const bool sized = fstat(fd, &before) == 0;
  int error = 0;
  const size_t written = AppendAll(fd, line, &error);
  FileFailure failure;
  if (written != line.size()) {
    failure = FailureFromErrno(error);
    // A line the disk took in part goes again, so that the next line starts
    // whole: under the lock no other run has written since, which the
    // length tells (a writer that takes no lock would have made it longer,
    // and its bytes stay). Without the lock nothing is taken back: another
    // node's line may stand behind the part.
    struct stat now {};
    if (lock == LogLock::Taken && sized && written > 0 && fstat(fd, &now) == 0 &&
        now.st_size == before.st_size + static_cast<off_t>(written)) {
      while (ftruncate(fd, before.st_size) != 0 && errno == EINTR) {
      }
    }
  }
  // Closing the description lets the lock go.
  close(fd);
  return failure;
}

}  // namespace visitlog
