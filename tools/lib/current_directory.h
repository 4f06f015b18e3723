// The process's current directory, moved for a while: tests, benchmarks and
// fuzzers run the program's code in a node's work directory, where the board
// starts it, and go back afterwards (before that directory is removed).
#pragma once

#include <string>

namespace visitlog::tools {

// Enter() moves into a directory and remembers where the process was;
// Leave(), or the object's end, goes back there.
class CurrentDirectory {
 public:
  CurrentDirectory() = default;
  explicit CurrentDirectory(const std::string& path) { Enter(path); }
  ~CurrentDirectory();
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

  // Throws std::runtime_error when the directory cannot be entered. A second
  // Enter() moves on; Leave() still goes back to where the first one started.
  void Enter(const std::string& path);
  // Throws std::runtime_error when the directory left cannot be gone back
  // to; nothing to do when none was entered.
  void Leave();

 private:
  std::string previous_;
  bool entered_ = false;
};

}  // namespace visitlog::tools
