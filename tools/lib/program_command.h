// A program command given to the tools as one text: "build/visitlog", or a
// Windows build under Wine, "/usr/lib/wine/wine64 build-win64/visitlog.exe".
// Tools that run nodes of both kinds on one board take one command per kind.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace visitlog::tools {

struct ProgramCommand {
  std::vector<std::string> Words;  // the program first, then its own arguments
  bool UnderWine = false;          // the first word is a Wine loader
};

// Splits the text at blanks (paths with blanks are not supported); words
// naming files relatively are made absolute.
ProgramCommand ParseProgramCommand(const std::string& text);

// "" when every word that names a file (contains a '/') is there, else the
// first one that is not.
std::string MissingProgramFile(const ProgramCommand& command);

// Wine starts its services (which stay as long as the wineserver runs) with
// the first program of a server, and they keep that program's standard
// output and error open. For a command under Wine this runs one program
// alone first, on /dev/null, so no run's pipes are held; waits at most two
// minutes. Returns false when that program did not end well.
bool StartWineServices(const ProgramCommand& command);

// The directory of this process's own program, where the build puts the
// other programs (the program, the tools, the benchmarks); "." when it
// cannot be told.
std::string ThisProgramDirectory();

// faketime's library for programs of this host, or empty when not installed.
std::string FaketimeLibraryPath();

// The environment that puts a run of `command` on faketime's clock, starting
// at `fakeTime` (a FAKETIME value), or empty when faketime is not installed.
// The library is preloaded into the program itself (the faketime command
// forks, and a SIGKILL would miss the program). Under Wine only the wall
// clock is faked: a faked monotonic clock disagrees with the wineserver's,
// and Wine's own waits (its start-up among them) then never end; so the
// program's pauses last their real length there. Nor are file times
// shifted there (Wine would take its prefix for out of date). The library's path names
// the loader's own library directory, so the 32-bit Wine loader finds the
// 32-bit library and the 64-bit one its own.
std::map<std::string, std::string> FaketimeEnvironmentFor(const ProgramCommand& command,
                                                          const std::string& fakeTime);

}  // namespace visitlog::tools
