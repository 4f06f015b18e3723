/*
 * Runs a hold_file process and steers it through two pipes: its first output line becomes answer_,
 * and closing its input tells it to let the file go. The constructor blocks until that line, the
 * end of the output or the time limit, and a holder that stays silent shows in answer_, not as an
 * exception. Release() closes the input, reaps the process and resets pid_, so a later call does
 * nothing.
 */
#include "file_holder.h"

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

FileHolder::FileHolder(const ProgramCommand& holder, const std::string& path,
                       const std::string& mode) {
  Start(holder, path, mode);
  // Once in some thousand starts Wine fails before the program runs; a
  // holder under Wine that said nothing is started once more.
  if (holder.UnderWine && answer_ == kNoAnswer) {
    // Reaps the first process and closes its pipes before Start() overwrites their fields.
    Release();
    Start(holder, path, mode);
  }
}

void FileHolder::Start(const ProgramCommand& holder, const std::string& path,
                       const std::string& mode) {
  // "work/a.dat" gives directory "work" and name "a.dat"; a bare "a.dat" gives ".".
  const size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::vector<std::string> argv = holder.Words;
  argv.push_back(name);
  argv.push_back(mode);
  int input[2];
  if (pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  // The holder keeps the file until its standard input (this pipe) ends.
  const ChildProcess child =
      StartChild(argv, EnvironmentWith({}), directory, [&] { dup2(input[0], 0); });
  close(input[0]);
  close(child.Err);
  pid_ = child.Pid;
  input_ = input[1];
  output_ = child.Out;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::string said;
  while (said.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      // The holder may still be running here; Release() ends it.
      answer_ = "no answer within 60 seconds";
      return;
    }
    pollfd polled{output_, POLLIN, 0};
    const int ready = poll(&polled, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char buffer[256];
    const ssize_t n = read(output_, buffer, sizeof buffer);
    if (n <= 0) {
      answer_ = kNoAnswer;
      return;
    }
    said.append(buffer, static_cast<size_t>(n));
  }
  // Cutting at a carriage return too makes "held\r\n" into "held", which Holds() compares exactly.
  answer_ = said.substr(0, said.find_first_of("\r\n"));
}

void FileHolder::Release() {
  if (pid_ < 0) return;
  close(input_);
  input_ = -1;
  // A holder that does not end when its input does is made to.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int status = 0;
  // With WNOHANG, 0 means still running; any other result ends the wait.
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    usleep(2000);
  }
  close(output_);
  output_ = -1;
  pid_ = -1;
}

FileHolder::~FileHolder() {
  Release();
}

}  // namespace visitlog::tools
