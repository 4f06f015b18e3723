/*
 * Forks a child that mounts a size-limited tmpfs in a mount namespace of its own and then runs the
 * body. The pipe carries only the reason for a failed mount, so end of file with nothing read
 * means the body was reached. The parent reads to that end first, then reaps the child and fills
 * in the result.
 */
#include "support/small_tmpfs_posix.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace visitlog::test_support {

namespace {

// The child's exit status when it could not mount; its reason comes through
// the pipe.
constexpr int kNoMount = 99;

// The kernel takes an ID map in a single write, so a short write counts as failure and is not
// continued.
bool WriteWhole(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool whole = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return whole;
}

// In the child: a mount namespace of its own (and, without root, a user
// namespace in which this user is root), nothing shared back, the tmpfs.
std::string MountSmallTmpfs(const std::string& mountPoint, long long bytes) {
  // Both numbers are read before unshare, since in a new user namespace without a map they would
  // read as the overflow ID.
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  const bool root = uid == 0;
  if (unshare(root ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0) {
    return std::string("no mount namespace for this process (unshare: ") + std::strerror(errno) +
           ")";
  }
  // Without privilege, gid_map can be written only after setgroups is denied. For user 1000 the
  // map "0 1000 1" makes that one user root inside.
  if (!root && (!WriteWhole("/proc/self/setgroups", "deny") ||
                !WriteWhole("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
                !WriteWhole("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))) {
    return std::string("no user namespace mapping (") + std::strerror(errno) + ")";
  }
  // Where the host's root mount is shared, the tmpfs would otherwise spread back to the host.
  if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return std::string("mounts cannot be made private (") + std::strerror(errno) + ")";
  }
  // The kernel rounds the size up to whole pages, and takes a size of 0 as no limit.
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
  if (mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    return std::string("no tmpfs mount (") + std::strerror(errno) + ")";
  }
  return {};
}

}  // namespace

SmallTmpfsRun RunWithSmallTmpfs(const std::string& mountPoint, long long bytes,
                                const std::function<int()>& body) {
  SmallTmpfsRun run;
  int why[2];
  if (pipe2(why, O_CLOEXEC) != 0) {
    run.WhyNot = "no pipe";
    return run;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    close(why[0]);
    close(why[1]);
    run.WhyNot = "no fork";
    return run;
  }
  if (pid == 0) {
    close(why[0]);
    const std::string failed = MountSmallTmpfs(mountPoint, bytes);
    if (!failed.empty()) {
      const ssize_t ignored = write(why[1], failed.data(), failed.size());
      (void)ignored;
      _exit(kNoMount);
    }
    // Closed before the body runs, so the parent's read ends now and no process the body starts
    // keeps the pipe open.
    close(why[1]);
    // _exit leaves out the exit handlers and buffered output copied from the parent. Only the low
    // 8 bits of the status arrive: 256 is seen as 0.
    _exit(body());
  }
  close(why[1]);
  std::string reason;
  char buffer[256];
  for (ssize_t n; (n = read(why[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    reason.append(buffer, static_cast<size_t>(n));
  }
  close(why[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A body that itself returns 99 leaves the reason empty and still counts as mounted.
  if (WIFEXITED(status) && WEXITSTATUS(status) == kNoMount && !reason.empty()) {
    run.WhyNot = reason;
    return run;
  }
  run.Mounted = true;
  run.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace visitlog::test_support
