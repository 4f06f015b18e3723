// Starting a child process, the one way tests, tools and benchmarks start
// programs: standard input on /dev/null, standard output and error on pipes,
// a session of its own (no controlling terminal, so no key is waited for and
// no screen is drawn), in a given directory, with a given environment.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace visitlog::tools {

// This process's environment with `changes` made: a value adds or replaces
// the variable, an empty optional removes it. As "NAME=value" texts.
std::vector<std::string> EnvironmentWith(
    const std::map<std::string, std::optional<std::string>>& changes);

struct ChildProcess {
  int Pid = -1;  // the process id (a pid_t, an int on POSIX hosts)
  int Out = -1;  // the read ends of the child's standard output and error
  int Err = -1;
};

// Forks and execs argv[0] with `argv` and `environment` in `directory`.
// `beforeExec` runs in the child after its pipes, session and directory are
// set, just before the exec; it may only make system calls. A child that
// cannot get so far ends with status 127. The pipes are not inherited by
// other children started at the same time.
ChildProcess StartChild(const std::vector<std::string>& argv,
                        const std::vector<std::string>& environment, const std::string& directory,
                        const std::function<void()>& beforeExec = {});

// For `beforeExec`: the child's standard output and error go to the file at
// `path` (made, or emptied) instead of the pipes; "/dev/null" drops them.
void SendOutputTo(const char* path);

}  // namespace visitlog::tools
