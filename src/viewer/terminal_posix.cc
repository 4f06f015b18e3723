/*
 * Answers the viewer's questions about its terminal from isatty, the environment and ioctl, and
 * reads keys and writes output straight through the file descriptors, with no stdio buffer
 * between. Nothing is kept from one call to the next.
 */
#include "viewer/terminal.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace visitlog::viewer {

bool OutputIsTerminal() {
  return isatty(STDOUT_FILENO) != 0;
}

bool InputIsTerminal() {
  return isatty(STDIN_FILENO) != 0;
}

bool TerminalShowsColour() {
  const char* noColour = std::getenv("NO_COLOR");
  if (noColour != nullptr && *noColour != '\0') return false;
  const char* term = std::getenv("TERM");
  // An unset or empty TERM counts as no colours, just like "dumb".
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

int TerminalRows() {
  winsize size{};
  // A size below 3 rows, the 0 of an unknown size included, falls through to 25.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row >= 3) return size.ws_row;
  return 25;
}

bool WaitForKey() {
  // One key at a time, unechoed, and Ctrl-C read as a key rather than a
  // signal, so the terminal is always set back as it was.
  termios saved{};
  bool raw = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (raw) {
    termios keys = saved;
    keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &keys);
  }
  char key = 0;
  ssize_t got = read(STDIN_FILENO, &key, 1);
  if (raw) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  // 27 is ESC and 3 is Ctrl-C; at the end of input read gives 0, which also stops.
  return got == 1 && key != 'q' && key != 'Q' && key != 27 && key != 3;
}

bool WriteOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0) return false;
    // write may take only part of the bytes, so the loop goes on with the rest.
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace visitlog::viewer
