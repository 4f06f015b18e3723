// The pager's terminal on a POSIX host (terminal.h): the terminal takes the
// bytes as they stand.
#include "platform/terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/failure_host.h"

namespace visitlog {

bool OutputIsTerminal() {
  return isatty(STDOUT_FILENO) != 0;
}

bool InputIsTerminal() {
  return isatty(STDIN_FILENO) != 0;
}

int TerminalRows() {
  winsize size{};
  // A terminal that reports 0 rows, its size being unknown, gets 25 like one whose size cannot be
  // read.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row >= 3) return size.ws_row;
  return 25;
}

FileFailure WriteOutputBytes(std::string_view bytes) {
  while (!bytes.empty()) {
    // One call may take only part of the bytes, so the loop goes on with the rest.
    ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0) return FailureFromErrno(errno);
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return {};
}

FileFailure ReadInputBytes(std::string* bytes) {
  bytes->clear();
  char piece[65536];
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, piece, sizeof piece);
    // A signal that interrupts the read is no failure. After a real one, the bytes read so far
    // stay in *bytes.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return FailureFromErrno(errno);
    if (got == 0) return {};
    bytes->append(piece, static_cast<size_t>(got));
  }
}

}  // namespace visitlog
