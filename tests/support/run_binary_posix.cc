#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "node_runs.h"
#include "support/run_binary.h"

extern char** environ;

namespace visitlog::test_support {

std::string FaketimeLibrary() {
  for (const char* candidate : {"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                                "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
                                "/usr/lib/faketime/libfaketime.so.1"}) {
    if (access(candidate, R_OK) == 0) return candidate;
  }
  return {};
}

std::map<std::string, std::string> FaketimeEnvironment(const std::string& fakeTime) {
  std::string library = FaketimeLibrary();
  if (library.empty()) throw std::runtime_error("faketime is not installed");
  std::string asan;
  if (const char* given = std::getenv("ASAN_OPTIONS")) asan = std::string(given) + ":";
  // Sanitizer runtimes must not object to the preload.
  return {{"LD_PRELOAD", library},
          {"FAKETIME", fakeTime},
          {"ASAN_OPTIONS", asan + "verify_asan_link_order=0"}};
}

RunResult RunVisitlog(const RunSetup& setup) {
  std::vector<std::string> argv;
  argv.push_back(setup.Program.empty() ? std::string(VISITLOG_BINARY) : setup.Program);
  argv.insert(argv.end(), setup.Arguments.begin(), setup.Arguments.end());

  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    size_t eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [name, value] : setup.Environment) {
    if (value) {
      env[name] = *value;
    } else {
      env.erase(name);
    }
  }
  if (!setup.FakeTime.empty()) {
    for (const auto& [name, value] : FaketimeEnvironment(setup.FakeTime)) env[name] = value;
  }
  std::vector<std::string> envStrings;
  for (const auto& [name, value] : env) envStrings.push_back(name + "=" + value);

  int outPipe[2];
  int errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(errPipe[0]);
    // No controlling terminal: keys never wait, no screen is drawn.
    setsid();
    if (setup.RunAsUser >= 0) {
      const auto id = static_cast<uid_t>(setup.RunAsUser);
      if (setgroups(0, nullptr) != 0 || setgid(id) != 0 || setuid(id) != 0) _exit(127);
    }
    if (chdir(setup.Directory.c_str()) != 0) _exit(127);
    if (setup.FileSizeLimit >= 0) {
      // The test process's own setting must not carry over: an ignored
      // signal stays ignored across exec.
      signal(SIGXFSZ, SIG_DFL);
      rlimit limit{};
      limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(setup.FileSizeLimit);
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  RunResult result;
  // The watchdog kills the child's whole session (it called setsid), which
  // closes the pipes and ends the draining below.
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (!ended.wait_for(lock, std::chrono::duration<double>(setup.TimeoutSeconds),
                        [&] { return done; })) {
      result.TimedOut = true;
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
    }
  });
  tools::DrainPipes({outPipe[0], errPipe[0]}, {&result.Out, &result.Err});
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  ended.notify_one();
  watchdog.join();
  result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (WIFEXITED(status)) {
    result.ExitStatus = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.Signal = WTERMSIG(status);
  }
  return result;
}

}  // namespace visitlog::test_support
