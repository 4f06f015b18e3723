// A real full file system for a test: a small tmpfs mounted in a child
// process's own mount namespace (as root, or through a user namespace of its
// own where the host allows one), so nothing outside the child sees it and
// it goes away with the child, whatever becomes of the test.
#pragma once

#include <functional>
#include <string>

namespace visitlog::test_support {

struct SmallTmpfsRun {
  bool Mounted = false;  // false: the host gives no mount; WhyNot says why
  std::string WhyNot;
  int ExitStatus = -1;  // the body's, or -1 when it ended by a signal
};

// Forks; the child mounts a tmpfs of `bytes` on the existing directory
// `mountPoint` and runs `body`, whose return value is its exit status. The
// body's processes (and its threads' children) see the tmpfs; this process
// does not, so the body leaves what the test reads on another file system.
// Call from a process with one thread: the child is a copy of it.
SmallTmpfsRun RunWithSmallTmpfs(const std::string& mountPoint, long long bytes,
                                const std::function<int()>& body);

}  // namespace visitlog::test_support
