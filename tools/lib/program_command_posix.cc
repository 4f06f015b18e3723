/*
 * Turns a program command text into words and prepares the host for running them, natively or
 * under Wine. ParseProgramCommand comes first: it sets UnderWine, by which StartWineServices and
 * FaketimeEnvironmentFor choose their path. Relative names are resolved against the directory
 * current at parsing, so a later change of directory does not affect them.
 */
#include "program_command.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "child_process.h"

namespace visitlog::tools {

namespace {

// The last path part must match exactly: "/usr/lib/wine/wine64" gives "wine64" and counts, while
// "wine64-preloader" would not.
bool IsWineLoader(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name == "wine" || name == "wine64";
}

}  // namespace

std::string ThisProgramDirectory() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !self.has_parent_path()) return ".";
  return self.parent_path().string();
}

std::string FaketimeLibraryPath() {
  for (const char* candidate : {"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                                "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1",
                                "/usr/lib/faketime/libfaketime.so.1"}) {
    if (access(candidate, R_OK) == 0) return candidate;
  }
  return {};
}

bool StartWineServices(const ProgramCommand& command) {
  if (!command.UnderWine) return true;
  ChildProcess child;
  try {
    child = StartChild({command.Words[0], "cmd.exe", "/c", "exit"}, EnvironmentWith({}), ".",
                       [] { SendOutputTo("/dev/null"); });
  } catch (const std::runtime_error&) {
    return false;
  }
  // Nothing is read from these pipes, since the child's output goes to /dev/null.
  close(child.Out);
  close(child.Err);
  const pid_t pid = child.Pid;
  int status = 0;
  for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; ++waited) {
    // 120000 / 5 is 24000 sleeps of 5 ms, so two minutes. After the kill a blocking waitpid reaps
    // the child, so no zombie stays.
    if (waited == 120000 / 5) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return false;
    }
    usleep(5000);
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

ProgramCommand ParseProgramCommand(const std::string& text) {
  ProgramCommand command;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    // Runs start in node directories: a file named relatively is made absolute.
    if (word.find('/') != std::string::npos && word[0] != '/' && access(word.c_str(), F_OK) == 0) {
      // With /work current, "build/visitlog" becomes "/work/build/visitlog". A relative name that
      // does not exist stays as typed, and MissingProgramFile then returns it in that form.
      word = std::filesystem::absolute(word).lexically_normal().string();
    }
    command.Words.push_back(word);
  }
  command.UnderWine = !command.Words.empty() && IsWineLoader(command.Words[0]);
  return command;
}

std::string MissingProgramFile(const ProgramCommand& command) {
  if (command.Words.empty()) return "(no program)";
  for (const std::string& word : command.Words) {
    // A file that is there but unreadable is returned too; a bare name without '/' is not checked.
    if (word.find('/') != std::string::npos && access(word.c_str(), R_OK) != 0) return word;
  }
  return {};
}

std::map<std::string, std::string> FaketimeEnvironmentFor(const ProgramCommand& command,
                                                          const std::string& fakeTime) {
  const std::string native = FaketimeLibraryPath();
  // Under Wine too this decides whether faketime is installed, though the path found is used only
  // for native runs.
  if (native.empty()) return {};
  if (!command.UnderWine) {
    // Sanitizer runtimes must not object to the preload.
    return {{"LD_PRELOAD", native},
            {"FAKETIME", fakeTime},
            {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
  }
  // File times stay true: Wine compares its prefix's time stamp with its own
  // files' times, and a shifted one makes the run update the whole prefix
  // first (and leave Wine's services holding the run's output open).
  return {{"LD_PRELOAD", "/usr/$LIB/faketime/libfaketime.so.1"},
          {"FAKETIME", fakeTime},
          {"FAKETIME_DONT_FAKE_MONOTONIC", "1"},
          {"NO_FAKE_STAT", "1"}};
}

}  // namespace visitlog::tools
