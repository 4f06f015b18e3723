// Runs the real visitlog binary (or another program) as a child process in a
// given directory, with a given environment, and collects what it printed.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace visitlog::test_support {

struct RunResult {
  int ExitStatus = -1;  // -1 when killed by a signal
  int Signal = 0;
  std::string Out;
  std::string Err;
  double Seconds = 0;
  bool TimedOut = false;  // killed (with its process group) after TimeoutSeconds
};

struct RunSetup {
  std::vector<std::string> Arguments;  // without the program name
  std::string Directory = ".";
  // Added to (or replacing in) the test's own environment; an empty optional unsets.
  std::map<std::string, std::optional<std::string>> Environment;
  // When set, the run is on faketime's clock with this FAKETIME value
  // ("@2026-12-22 14:34:00 x50" fixes the start and speeds the clock 50 times).
  std::string FakeTime;
  std::string Program;  // empty: the visitlog binary under test
  // When set (>= 0), the child may not make files larger than this many bytes
  // (RLIMIT_FSIZE). SIGXFSZ is left at its default action, which ends the
  // process, so a run survives the limit only by handling it itself.
  long long FileSizeLimit = -1;
  // When set (>= 0), the child's address space is at most this many bytes
  // (RLIMIT_AS): an allocation beyond it fails. Not in sanitizer builds,
  // whose runtime reserves far more address space at start.
  long long AddressSpaceLimit = -1;
  // When set (>= 0), the child takes this user and group number before it
  // starts the program (the test must run as root to give them).
  int RunAsUser = -1;
  // A run that has not ended after this many seconds is killed: a hang fails
  // the test instead of holding it up.
  double TimeoutSeconds = 120;
};

RunResult RunVisitlog(const RunSetup& setup);

// faketime's library when installed; empty otherwise.
std::string FaketimeLibrary();
// The environment that runs a program on faketime's clock: the library is
// preloaded into the program itself. (The faketime command forks and keeps
// a named semaphore; a test that kills it leaves both behind.)
std::map<std::string, std::string> FaketimeEnvironment(const std::string& fakeTime);

// The environment that preloads `library` into a run of the program, also
// where the program is built with the address sanitizer (whose runtime
// otherwise refuses to start behind another preloaded library).
std::map<std::string, std::string> PreloadEnvironment(const std::string& library);

}  // namespace visitlog::test_support
