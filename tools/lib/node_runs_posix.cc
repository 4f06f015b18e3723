#include "node_runs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

#include "child_process.h"

namespace visitlog::tools {

NodeRunGroup::~NodeRunGroup() {
  if (gateWrite_ >= 0) close(gateWrite_);
  gateWrite_ = -1;
  if (!waited_) {
    for (size_t i = 0; i < results_.size(); ++i) Kill(i);
    Wait();
  }
}

void NodeRunGroup::Start(const std::vector<NodeRun>& runs) {
  int gate[2];
  if (pipe2(gate, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  gateWrite_ = gate[1];
  for (const NodeRun& run : runs) {
    const std::map<std::string, std::optional<std::string>> changes(run.Environment.begin(),
                                                                    run.Environment.end());
    const ChildProcess child = StartChild(run.Argv, EnvironmentWith(changes), run.Directory, [&] {
      close(gate[1]);
      // The gate: the read returns (end of file) once the parent closes it.
      char byte;
      while (read(gate[0], &byte, 1) < 0 && errno == EINTR) {
      }
      close(gate[0]);
    });
    outFds_.push_back(child.Out);
    errFds_.push_back(child.Err);
    NodeRunResult result;
    result.Pid = child.Pid;
    result.OnFaketime = run.Environment.count("FAKETIME") > 0;
    results_.push_back(result);
  }
  close(gate[0]);
}

void NodeRunGroup::Release() {
  if (gateWrite_ >= 0) close(gateWrite_);
  gateWrite_ = -1;
}

namespace {

// faketime's library keeps a shared-memory segment and a semaphore named
// after the process; a killed run leaves them behind, and so do runs that
// end normally with Debian's faketime 0.9.10 (Linux and Wine processes
// alike: thousands pile up in /dev/shm over the stress rounds), and a later
// process that gets the same number would find them taken. So they go with
// every run on faketime's clock once it has been waited for.
void RemoveFaketimeLeftovers(pid_t pid) {
  const std::string id = std::to_string(pid);
  unlink(("/dev/shm/faketime_shm_" + id).c_str());
  unlink(("/dev/shm/sem.faketime_sem_" + id).c_str());
}

}  // namespace

void NodeRunGroup::Kill(size_t i) {
  if (!waited_ && results_.at(i).Pid > 0) kill(results_[i].Pid, SIGKILL);
}

bool DrainPipes(const std::vector<int>& fds, const std::vector<std::string*>& sinks,
                const std::function<void(size_t)>& onData, double limitSeconds) {
  std::vector<pollfd> polled;
  polled.reserve(fds.size());
  for (int fd : fds) polled.push_back({fd, POLLIN, 0});
  size_t open = polled.size();
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
  while (open > 0) {
    int timeout = -1;
    if (limitSeconds > 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        for (pollfd& p : polled) {
          if (p.fd >= 0) close(p.fd);
        }
        return false;
      }
      timeout = static_cast<int>(left.count()) + 1;
    }
    if (poll(polled.data(), polled.size(), timeout) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (size_t k = 0; k < polled.size(); ++k) {
      if (polled[k].fd < 0 || polled[k].revents == 0) continue;
      char buffer[4096];
      ssize_t n = read(polled[k].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(polled[k].fd);
        polled[k].fd = -1;
        --open;
      } else {
        sinks[k]->append(buffer, static_cast<size_t>(n));
        if (onData) onData(k);
      }
    }
  }
  return true;
}

void NodeRunGroup::Wait(const std::function<void(size_t)>& onOutput, double limitSeconds) {
  Release();
  std::vector<int> fds;
  std::vector<std::string*> sinks;
  for (size_t i = 0; i < results_.size(); ++i) {
    fds.push_back(outFds_[i]);
    sinks.push_back(&results_[i].Out);
    fds.push_back(errFds_[i]);
    sinks.push_back(&results_[i].Err);
  }
  // Sinks come in pairs, output and error, per child.
  const bool drained = DrainPipes(
      fds, sinks,
      [&](size_t sink) {
        if (onOutput) onOutput(sink / 2);
      },
      limitSeconds);
  if (!drained) {
    timedOut_ = true;
    for (size_t i = 0; i < results_.size(); ++i) Kill(i);
  }
  for (NodeRunResult& result : results_) {
    int status = 0;
    while (waitpid(result.Pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
      result.ExitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      result.Signal = WTERMSIG(status);
    }
    if (result.OnFaketime || result.Signal != 0) RemoveFaketimeLeftovers(result.Pid);
  }
  outFds_.clear();
  errFds_.clear();
  waited_ = true;
}

}  // namespace visitlog::tools
