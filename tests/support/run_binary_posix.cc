/*
 * Runs a program as a child process and reports its output, its ending and the time it took.
 * RunVisitlog builds the command and environment, and StartChild's callback sets user and limits
 * in the child. After that the calling thread drains both pipes and reaps the child while a
 * watchdog thread waits for the timeout. The two threads share `done`, guarded by the mutex, and
 * the result.
 */
#include "support/run_binary.h"

#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "child_process.h"
#include "node_runs.h"
#include "program_command.h"

namespace visitlog::test_support {

namespace {

// The tests and the program are built with the same flags.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizerBuild = true;
#else
constexpr bool kSanitizerBuild = false;
#endif
#else
constexpr bool kSanitizerBuild = false;
#endif

}  // namespace

std::string FaketimeLibrary() {
  return tools::FaketimeLibraryPath();
}

std::map<std::string, std::string> FaketimeEnvironment(const std::string& fakeTime) {
  std::string library = FaketimeLibrary();
  if (library.empty()) throw std::runtime_error("faketime is not installed");
  std::map<std::string, std::string> environment = PreloadEnvironment(library);
  environment["FAKETIME"] = fakeTime;
  return environment;
}

std::map<std::string, std::string> PreloadEnvironment(const std::string& library) {
  std::string asan;
  // Options already set stay in front, joined by a colon: "a=1" becomes
  // "a=1:verify_asan_link_order=0".
  if (const char* given = std::getenv("ASAN_OPTIONS")) asan = std::string(given) + ":";
  // Sanitizer runtimes must not object to the preload.
  return {{"LD_PRELOAD", library}, {"ASAN_OPTIONS", asan + "verify_asan_link_order=0"}};
}

RunResult RunVisitlog(const RunSetup& setup) {
  std::vector<std::string> argv;
  argv.push_back(setup.Program.empty() ? std::string(VISITLOG_BINARY) : setup.Program);
  argv.insert(argv.end(), setup.Arguments.begin(), setup.Arguments.end());

  std::map<std::string, std::optional<std::string>> changes = setup.Environment;
  if (!setup.FakeTime.empty()) {
    // These entries replace any LD_PRELOAD, ASAN_OPTIONS or FAKETIME the test put into
    // setup.Environment.
    for (const auto& [name, value] : FaketimeEnvironment(setup.FakeTime)) changes[name] = value;
  }
  auto start = std::chrono::steady_clock::now();
  const tools::ChildProcess child =
      tools::StartChild(argv, tools::EnvironmentWith(changes), setup.Directory, [&] {
        if (setup.RunAsUser >= 0) {
          const auto id = static_cast<uid_t>(setup.RunAsUser);
          // The groups go first: once setuid has given up root, the other two calls would be
          // refused. Status 127 ends the child rather than letting it run as the wrong user.
          if (setgroups(0, nullptr) != 0 || setgid(id) != 0 || setuid(id) != 0) _exit(127);
        }
        if (setup.FileSizeLimit >= 0) {
          // The test process's own setting must not carry over: an ignored
          // signal stays ignored across exec.
          signal(SIGXFSZ, SIG_DFL);
          rlimit limit{};
          limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(setup.FileSizeLimit);
          if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
        }
        if (setup.AddressSpaceLimit >= 0 && !kSanitizerBuild) {
          rlimit limit{};
          limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(setup.AddressSpaceLimit);
          if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
        }
      });
  const pid_t pid = child.Pid;
  RunResult result;
  // The watchdog kills the child's whole session (it has one of its own), which
  // closes the pipes and ends the draining below.
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate is checked before the first wait and after each wake-up, so a child that ended
    // early or a spurious wake-up causes no kill.
    if (!ended.wait_for(lock, std::chrono::duration<double>(setup.TimeoutSeconds),
                        [&] { return done; })) {
      result.TimedOut = true;
      // A negative number signals the whole process group, so the child's own children, which may
      // hold the pipes open, end too.
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
    }
  });
  // Draining comes before waitpid: a child blocked on a full pipe would never end.
  tools::DrainPipes({child.Out, child.Err}, {&result.Out, &result.Err});
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  ended.notify_one();
  // The thread uses `result`, `done` and `mutex` by reference, so it must finish before they go.
  watchdog.join();
  result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (WIFEXITED(status)) {
    result.ExitStatus = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    // ExitStatus keeps its -1 here; a run ended by SIGKILL has Signal 9.
    result.Signal = WTERMSIG(status);
  }
  return result;
}

}  // namespace visitlog::test_support
