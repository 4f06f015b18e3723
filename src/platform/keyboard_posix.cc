// The keyboard on a POSIX host: the controlling terminal in key-at-a-time
// mode without echo, and the signals that must give its settings back.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/console.h"
#include "platform/keyboard_host.h"

namespace visitlog::keyboard_host {

namespace {

// A sequence's bytes come together; a lone ESC is followed by nothing
// within this time.
constexpr int kSequenceGapMilliseconds = 30;
constexpr size_t kMostWaitingBytes = 4096;
constexpr int kRestoringSignals[] = {SIGINT, SIGTERM, SIGHUP};

int ttyFd = -1;
termios savedSettings{};
volatile sig_atomic_t settingsChanged = 0;
struct sigaction savedActions[3];
bool handlersInstalled = false;

void RestoreSettings() {
  if (settingsChanged && ttyFd >= 0) {
    tcsetattr(ttyFd, TCSANOW, &savedSettings);
    settingsChanged = 0;
  }
}

// Restores the terminal, then ends the program by the same signal, so that
// whoever started it learns it was interrupted rather than finished.
extern "C" void OnEndingSignal(int signalNumber) {
  RestoreSettings();
  ConsoleRestoreAfterSignal();
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

void InstallHandlers() {
  for (int i = 0; i < 3; ++i) {
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    sigaction(kRestoringSignals[i], &action, &savedActions[i]);
    // A signal the program was started ignoring (nohup) stays ignored.
    if (savedActions[i].sa_handler == SIG_IGN)
      sigaction(kRestoringSignals[i], &savedActions[i], nullptr);
  }
  handlersInstalled = true;
}

void RemoveHandlers() {
  if (!handlersInstalled) return;
  for (int i = 0; i < 3; ++i) sigaction(kRestoringSignals[i], &savedActions[i], nullptr);
  handlersInstalled = false;
}

}  // namespace

void Start() {
  if (ttyFd >= 0) return;
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  // A program in the background must not touch the terminal: it would be
  // stopped for it. It takes no keys.
  termios settings{};
  if (tcgetpgrp(fd) != getpgrp() || tcgetattr(fd, &settings) != 0) {
    close(fd);
    return;
  }
  ttyFd = fd;
  savedSettings = settings;
  InstallHandlers();
  settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &settings) == 0) settingsChanged = 1;
}

void ReadWaitingBytes(std::string& waiting) {
  if (ttyFd < 0) return;
  char buffer[256];
  while (waiting.size() < kMostWaitingBytes) {
    ssize_t n = read(ttyFd, buffer, sizeof buffer);
    if (n <= 0) return;
    waiting.append(buffer, static_cast<size_t>(n));
  }
}

void ReadSequenceRest(std::string& waiting) {
  if (ttyFd < 0) return;
  pollfd p{ttyFd, POLLIN, 0};
  if (poll(&p, 1, kSequenceGapMilliseconds) > 0) ReadWaitingBytes(waiting);
}

void Restore() {
  RestoreSettings();
  RemoveHandlers();
  if (ttyFd >= 0) {
    close(ttyFd);
    ttyFd = -1;
  }
}

}  // namespace visitlog::keyboard_host
