// The keyboard on a POSIX host (keyboard_host.h): the controlling terminal
// in key-at-a-time mode without echo, and the signals that must give its
// settings back. Ctrl-C as a key is the terminal without its signal keys
// (ISIG off), so Ctrl-\ and Ctrl-Z are keys then too.
#include "platform/keyboard.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

#include "platform/console.h"
#include "platform/keyboard_host.h"

namespace visitlog::keyboard_host {

namespace {

// A sequence's bytes come together; a lone ESC is followed by nothing
// within this time.
constexpr int kSequenceGapMilliseconds = 30;
// Stopped and continued in the background, a waiting reader looks again
// this often whether it is in front again (SIGCONT ends the wait sooner).
constexpr int kBackgroundLookMilliseconds = 100;
constexpr size_t kMostWaitingBytes = 4096;
// Every signal that ends the program and can be caught: the terminal is put
// back first. The faults (a crash) come back once the handler has returned
// and end the program as they would have (a core dump).
constexpr int kEndingSignals[] = {
    SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
    SIGXCPU, SIGPWR,  SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGTRAP,   SIGSYS,
};
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
constexpr size_t kEndingCount = sizeof kEndingSignals / sizeof kEndingSignals[0];

int ttyFd = -1;
termios savedSettings{};
termios rawSettings{};
volatile sig_atomic_t settingsChanged = 0;
// Set while the terminal is given back for a stop (Ctrl-Z): keys are not
// read, and SIGCONT takes the terminal again once the program is in front.
volatile sig_atomic_t suspended = 0;
struct sigaction savedEnding[kEndingCount];
struct sigaction savedStop {};
struct sigaction savedContinue {};
bool handlersInstalled = false;

void RestoreSettings() {
  if (settingsChanged && ttyFd >= 0) {
    tcsetattr(ttyFd, TCSANOW, &savedSettings);
    settingsChanged = 0;
  }
}

bool InForeground() {
  return ttyFd >= 0 && tcgetpgrp(ttyFd) == getpgrp();
}

bool IsFaultSignal(int signalNumber) {
  for (int fault : kFaultSignals) {
    if (fault == signalNumber) return true;
  }
  return false;
}

// Restores the terminal, then ends the program by the same signal, so that
// whoever started it learns it was interrupted rather than finished.
extern "C" void OnEndingSignal(int signalNumber, siginfo_t* info, void*) {
  RestoreSettings();
  ConsoleRestoreAfterSignal();
  // Handlers are only installed over the default action.
  signal(signalNumber, SIG_DFL);
  // A fault of this program repeats once the handler returns, now under the
  // default action; a fault signal sent by another process is raised.
  if (IsFaultSignal(signalNumber) && info != nullptr && info->si_code > 0) return;
  raise(signalNumber);  // delivered when the handler returns
}

// Ctrl-Z: the terminal as it was found while the program is stopped, as a
// full-screen terminal program gives it back to the shell.
extern "C" void OnStopSignal(int) {
  // Only the program in front may set the terminal (or it is stopped for it).
  if (InForeground()) RestoreSettings();
  ConsoleRestoreAfterSignal();
  suspended = 1;
  signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);  // stops here; SIGCONT lets it go on
  struct sigaction again {};
  again.sa_handler = OnStopSignal;
  sigemptyset(&again.sa_mask);
  again.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &again, nullptr);
}

// Takes the terminal again after a stop, once the program is in front; a
// program continued in the background leaves it alone until it is.
extern "C" void OnContinueSignal(int) {
  if (!suspended || !InForeground()) return;
  if (tcsetattr(ttyFd, TCSANOW, &rawSettings) == 0) settingsChanged = 1;
  ConsoleRetakeAfterSignal();
  suspended = 0;
}

// Only a signal at its default action is taken over: one the program was
// started ignoring (nohup) stays ignored, and one that already has a handler
// (a sanitizer's, a profiler's) keeps it.
void Install(int signalNumber, struct sigaction& action, struct sigaction* saved) {
  sigaction(signalNumber, nullptr, saved);
  const bool atDefault = (saved->sa_flags & SA_SIGINFO) == 0 && saved->sa_handler == SIG_DFL;
  if (atDefault) sigaction(signalNumber, &action, nullptr);
}

void InstallHandlers() {
  struct sigaction ending {};
  ending.sa_sigaction = OnEndingSignal;
  ending.sa_flags = SA_SIGINFO;
  // One handler at a time: a second signal waits until the first has ended.
  sigemptyset(&ending.sa_mask);
  for (int signalNumber : kEndingSignals) sigaddset(&ending.sa_mask, signalNumber);
  sigaddset(&ending.sa_mask, SIGTSTP);
  sigaddset(&ending.sa_mask, SIGCONT);
  for (size_t i = 0; i < kEndingCount; ++i) {
    Install(kEndingSignals[i], ending, &savedEnding[i]);
  }
  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  sigemptyset(&stop.sa_mask);
  stop.sa_flags = SA_RESTART;
  Install(SIGTSTP, stop, &savedStop);
  struct sigaction resume {};
  resume.sa_handler = OnContinueSignal;
  sigemptyset(&resume.sa_mask);
  resume.sa_flags = SA_RESTART;
  Install(SIGCONT, resume, &savedContinue);
  handlersInstalled = true;
}

void RemoveHandlers() {
  if (!handlersInstalled) return;
  for (size_t i = 0; i < kEndingCount; ++i) {
    sigaction(kEndingSignals[i], &savedEnding[i], nullptr);
  }
  sigaction(SIGTSTP, &savedStop, nullptr);
  sigaction(SIGCONT, &savedContinue, nullptr);
  handlersInstalled = false;
}

}  // namespace

void Start(ControlC controlC) {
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
  settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  if (controlC == ControlC::IsAKey) settings.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  rawSettings = settings;
  InstallHandlers();
  if (tcsetattr(fd, TCSANOW, &rawSettings) == 0) settingsChanged = 1;
}

void ReadWaitingBytes(std::string& waiting) {
  // Stopped and continued in the background: reading would stop it again.
  if (ttyFd < 0 || suspended) return;
  char buffer[256];
  while (waiting.size() < kMostWaitingBytes) {
    ssize_t n = read(ttyFd, buffer, sizeof buffer);
    if (n <= 0) return;
    waiting.append(buffer, static_cast<size_t>(n));
  }
}

bool WaitForBytes(std::string& waiting) {
  while (ttyFd >= 0) {
    if (suspended) {
      poll(nullptr, 0, kBackgroundLookMilliseconds);
      continue;
    }
    pollfd p{ttyFd, POLLIN, 0};
    if (poll(&p, 1, -1) < 0) {
      if (errno == EINTR) continue;  // a signal (SIGCONT, SIGWINCH): wait on
      return false;
    }
    const size_t before = waiting.size();
    ReadWaitingBytes(waiting);
    if (waiting.size() > before) return true;
    // Nothing to read although the terminal was ready: it has hung up.
    if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return false;
  }
  return false;
}

void ReadSequenceRest(std::string& waiting) {
  if (ttyFd < 0 || suspended) return;
  pollfd p{ttyFd, POLLIN, 0};
  if (poll(&p, 1, kSequenceGapMilliseconds) > 0) ReadWaitingBytes(waiting);
}

void Restore() {
  RestoreSettings();
  RemoveHandlers();
  suspended = 0;
  if (ttyFd >= 0) {
    close(ttyFd);
    ttyFd = -1;
  }
}

}  // namespace visitlog::keyboard_host
