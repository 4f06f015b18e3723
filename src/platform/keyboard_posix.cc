#include "platform/keyboard.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/console.h"

namespace visitlog {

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
std::string waiting;  // bytes read from the terminal, not yet taken as keys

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

void ReadWaitingBytes() {
  if (ttyFd < 0) return;
  char buffer[256];
  while (waiting.size() < kMostWaitingBytes) {
    ssize_t n = read(ttyFd, buffer, sizeof buffer);
    if (n <= 0) return;
    waiting.append(buffer, static_cast<size_t>(n));
  }
}

// The length of the escape sequence at the start of `bytes` ("ESC [" or "ESC O").
size_t SequenceLength(const std::string& bytes) {
  if (bytes[1] == 'O') return bytes.size() < 3 ? bytes.size() : 3;
  size_t i = 2;
  // Parameter and intermediate bytes, then one final byte.
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) >= 0x20 &&
         static_cast<unsigned char>(bytes[i]) <= 0x3f) {
    ++i;
  }
  if (i < bytes.size()) ++i;
  return i;
}

}  // namespace

void KeyboardStart() {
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

bool TakeWaitingKey(int* key) {
  ReadWaitingBytes();
  if (waiting.empty()) return false;
  unsigned char first = static_cast<unsigned char>(waiting[0]);
  if (first == kEscapeKey && waiting.size() == 1 && ttyFd >= 0) {
    pollfd p{ttyFd, POLLIN, 0};
    if (poll(&p, 1, kSequenceGapMilliseconds) > 0) ReadWaitingBytes();
  }
  if (first == kEscapeKey && waiting.size() >= 2 && (waiting[1] == '[' || waiting[1] == 'O')) {
    waiting.erase(0, SequenceLength(waiting));
    *key = kExtendedKey;
    return true;
  }
  waiting.erase(0, 1);
  *key = first;
  return true;
}

void KeyboardRestore() {
  RestoreSettings();
  RemoveHandlers();
  if (ttyFd >= 0) {
    close(ttyFd);
    ttyFd = -1;
  }
  waiting.clear();
}

void KeyboardFeedForTest(std::string_view bytes) {
  waiting.append(bytes);
}

}  // namespace visitlog
