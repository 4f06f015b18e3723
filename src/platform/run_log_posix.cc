#include "platform/run_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/failure.h"
#include "platform/failure_host.h"

namespace visitlog {

namespace {

// A full disk (or the file-size limit) took only the first `written` bytes
// of the line: the file goes back to its length before them, so the next
// line is not glued to a piece of this one. Only while nothing stands
// behind them: another node's line appended since stays.
void TakeBackPartOfLine(int fd, ssize_t written) {
  // After an append the file's position is the end of the bytes written.
  const off_t end = lseek(fd, 0, SEEK_CUR);
  struct stat status {};
  if (end < written || fstat(fd, &status) != 0 || status.st_size != end) return;
  while (ftruncate(fd, end - written) != 0 && errno == EINTR) {
  }
}

}  // namespace

FileFailure AppendRunLogLine(const std::string& hostPath, std::string_view line) {
  // O_APPEND makes the move to the end and the write one step, on every
  // process; O_NONBLOCK keeps a FIFO put in the log's place from holding the run.
  int fd = open(hostPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                0644);
  if (fd < 0) return FailureFromErrno(errno);
  FileFailure failure;
  ssize_t written = 0;
  do {
    written = write(fd, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  if (written < 0) {
    failure = FailureFromErrno(errno);
  } else if (static_cast<size_t>(written) != line.size()) {
    failure = FailureOf(kDiskFull);
    TakeBackPartOfLine(fd, written);
  }
  close(fd);
  return failure;
}

}  // namespace visitlog
