// Many real program runs started at the same moment, one per node work
// directory, for the concurrency tests and the multi-node stress tool. Each
// child is forked, waits at a common start gate, then execs the program; its
// standard output and error are collected after all have ended.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace visitlog::tools {

struct NodeRun {
  std::vector<std::string> Argv;  // program path first (or faketime and its arguments)
  std::string Directory;
  std::map<std::string, std::string> Environment;  // added to this process's environment
};

struct NodeRunResult {
  int Pid = -1;         // the process id (a pid_t, an int on POSIX hosts)
  int ExitStatus = -1;  // -1 when ended by a signal
  int Signal = 0;
  std::string Out;
  std::string Err;
  bool OnFaketime = false;  // the run was given FAKETIME
};

// Reads every pipe until each is closed, appending what comes to its sink,
// and closes the pipes (so children never block on a full pipe). onData, when
// given, is called with a sink's index after bytes were added to it. With a
// limit (seconds, > 0) it gives up once the limit has passed, closing the
// pipes still open, and returns false.
bool DrainPipes(const std::vector<int>& fds, const std::vector<std::string*>& sinks,
                const std::function<void(size_t)>& onData = {}, double limitSeconds = 0);

class NodeRunGroup {
 public:
  NodeRunGroup() = default;
  NodeRunGroup(const NodeRunGroup&) = delete;
  NodeRunGroup& operator=(const NodeRunGroup&) = delete;
  ~NodeRunGroup();

  // Forks every child; none runs the program before Release().
  void Start(const std::vector<NodeRun>& runs);
  // Opens the gate: every child execs at once.
  void Release();
  const std::vector<NodeRunResult>& Results() const { return results_; }
  // Sends SIGKILL to child i (no effect once it has been waited for).
  void Kill(size_t i);
  // Collects the output of every child and waits for all of them. onOutput,
  // when given, is called with a child's index whenever its output grew (it
  // may Kill that child, for instance once it has said what was awaited).
  // With a limit (seconds, > 0), children whose output is not closed by then
  // are killed and TimedOut() tells so; a process a child left behind that
  // keeps its output open no longer holds the wait up.
  void Wait(const std::function<void(size_t)>& onOutput = {}, double limitSeconds = 0);
  bool TimedOut() const { return timedOut_; }

 private:
  int gateWrite_ = -1;
  std::vector<int> outFds_;
  std::vector<int> errFds_;
  std::vector<NodeRunResult> results_;
  bool waited_ = false;
  bool timedOut_ = false;
};

}  // namespace visitlog::tools
