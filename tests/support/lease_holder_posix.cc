#include "support/lease_holder_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace visitlog::test_support {

namespace {

// What the holder writes to its reports pipe.
constexpr char kTaken = 'T';
constexpr char kRefused = 'R';
constexpr char kBreakSeen = 'B';

void SleepFor(double seconds) {
  // Whole seconds and the rest in nanoseconds: 0.25 gives 0 s and 250,000,000 ns. An interrupted
  // nanosleep leaves the remaining time in `pause`, so the loop sleeps only what is left.
  timespec pause{
      static_cast<time_t>(seconds),
      static_cast<long>((seconds - static_cast<double>(static_cast<time_t>(seconds))) * 1e9)};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

// The holder's body, in the forked child: only calls that are safe there.
[[noreturn]] void HoldLease(const char* path, double releaseAfter, int kind, bool retake,
                            int control, int reports) {
  // The break is told by SIGIO, whose default action would end the holder.
  sigset_t breakSignal;
  sigemptyset(&breakSignal);
  sigaddset(&breakSignal, SIGIO);
  sigprocmask(SIG_BLOCK, &breakSignal, nullptr);
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0 || fcntl(fd, F_SETLEASE, kind) != 0) {
    const char said[2] = {kRefused, static_cast<char>(errno)};
    (void)!write(reports, said, sizeof said);
    _exit(1);
  }
  (void)!write(reports, &kTaken, 1);
  pollfd ended{control, POLLIN, 0};
  do {
    // Waits for a break or for the end, whichever comes first.
    while (true) {
      timespec tick{0, 2'000'000};
      if (sigtimedwait(&breakSignal, nullptr, &tick) == SIGIO) break;
      if (poll(&ended, 1, 0) > 0) _exit(0);
    }
    (void)!write(reports, &kBreakSeen, 1);
    if (releaseAfter < 0) break;
    SleepFor(releaseAfter);
    fcntl(fd, F_SETLEASE, F_UNLCK);
    // Again as soon as the file is open nowhere else.
    while (retake && fcntl(fd, F_SETLEASE, kind) != 0) {
      if (poll(&ended, 1, 0) > 0) _exit(0);
      timespec pause{0, 100'000};
      nanosleep(&pause, nullptr);
    }
  } while (retake);
  char byte = 0;
  while (read(control, &byte, 1) > 0) {
  }
  close(fd);
  _exit(0);
}

}  // namespace

LeaseHolder::LeaseHolder(const std::string& path, double releaseAfterSeconds, Kind kind,
                         bool retake) {
  int control[2];
  int reports[2];
  if (pipe2(control, O_CLOEXEC) != 0 || pipe2(reports, O_CLOEXEC) != 0) {
    why_ = "no pipe";
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    // Only its own two pipe ends: another holder's control end kept open
    // here would keep that holder from seeing its end.
    for (int fd = 3; fd < 1024; ++fd) {
      if (fd != control[0] && fd != reports[1]) close(fd);
    }
    HoldLease(path.c_str(), releaseAfterSeconds, kind == Kind::Read ? F_RDLCK : F_WRLCK, retake,
              control[0], reports[1]);
  }
  close(control[0]);
  close(reports[1]);
  control_ = control[1];
  reports_ = reports[0];
  char said[2] = {0, 0};
  const ssize_t n = read(reports_, said, sizeof said);
  if (n < 1 || said[0] != kTaken) {
    why_ = n == 2 ? std::string("F_SETLEASE: ") + std::strerror(said[1]) : "the holder ended";
  } else if (n == 2 && said[1] == kBreakSeen) {
    broken_ = true;
  }
}

bool LeaseHolder::Broken() {
  pollfd ready{reports_, POLLIN, 0};
  while (!broken_ && poll(&ready, 1, 0) > 0) {
    char said = 0;
    if (read(reports_, &said, 1) != 1) break;
    broken_ = said == kBreakSeen;
  }
  return broken_;
}

LeaseHolder::~LeaseHolder() {
  if (pid_ <= 0) return;
  close(control_);
  close(reports_);
  int status = 0;
  waitpid(pid_, &status, 0);
}

}  // namespace visitlog::test_support
