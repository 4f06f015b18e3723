#include "child_process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace visitlog::tools {

// The tools' headers hold process ids as int, so that they need no host
// header.
static_assert(std::is_same_v<pid_t, int>);

std::vector<std::string> EnvironmentWith(
    const std::map<std::string, std::optional<std::string>>& changes) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry(*e);
    size_t eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [name, value] : changes) {
    if (value) {
      env[name] = *value;
    } else {
      env.erase(name);
    }
  }
  std::vector<std::string> out;
  out.reserve(env.size());
  for (const auto& [name, value] : env) {
    std::string entry = name;
    entry += '=';
    entry += value;
    out.push_back(std::move(entry));
  }
  return out;
}

namespace {

// faketime's library keeps a shared-memory segment and a semaphore named
// after its process's id and leaves them behind when the process ends; a
// later process given the same id that finds the segment without its
// semaphore refuses to start ("shm_open failed: File exists"). Removing them
// once a run has been waited for cannot close that gap: by then the id may
// belong to a new process halfway through making its pair. So the child
// removes what an ended process left under its own id just before it runs
// the program, when no live process can own them. System calls only, as
// after a fork in a threaded process.
void RemoveClockLibraryLeftovers() {
  char digits[16];
  size_t count = 0;
  for (unsigned id = static_cast<unsigned>(getpid()); count == 0 || id != 0; id /= 10) {
    digits[count++] = static_cast<char>('0' + id % 10);
  }
  for (const char* prefix : {"/dev/shm/faketime_shm_", "/dev/shm/sem.faketime_sem_"}) {
    char path[64];
    size_t length = std::strlen(prefix);
    std::memcpy(path, prefix, length);
    for (size_t i = 0; i < count; ++i) path[length + i] = digits[count - 1 - i];
    path[length + count] = '\0';
    unlink(path);
  }
}

}  // namespace

ChildProcess StartChild(const std::vector<std::string>& argv,
                        const std::vector<std::string>& environment, const std::string& directory,
                        const std::function<void()>& beforeExec) {
  // Everything the child needs is built before the fork: after it, the child
  // of a threaded process may only make system calls.
  std::vector<std::string> argvCopy = argv;
  std::vector<std::string> envCopy = environment;
  std::vector<char*> args;
  args.reserve(argvCopy.size() + 1);
  for (std::string& a : argvCopy) args.push_back(a.data());
  args.push_back(nullptr);
  std::vector<char*> envp;
  envp.reserve(envCopy.size() + 1);
  for (std::string& e : envCopy) envp.push_back(e.data());
  envp.push_back(nullptr);
  // Close-on-exec, so a child started at the same time from another thread
  // or in the same group does not hold these pipes open.
  int outPipe[2];
  int errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    throw std::runtime_error("pipe failed");
  }
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    setsid();
    if (chdir(directory.c_str()) != 0) _exit(127);
    if (beforeExec) beforeExec();
    RemoveClockLibraryLeftovers();
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  return {pid, outPipe[0], errPipe[0]};
}

void SendOutputTo(const char* path) {
  const int out = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) _exit(127);
  dup2(out, 1);
  dup2(out, 2);
  close(out);
}

}  // namespace visitlog::tools
