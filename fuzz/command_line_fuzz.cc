// The command line: any text the board hands the program as its arguments.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/run_options.h"
#include "run/command_line.h"

// Prepares the input as a line and, unless it asks for help, splits and parses it; parsing must
// give either an error that has a message or options within bounds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view raw(reinterpret_cast<const char*>(data), size);
  std::string line = visitlog::PrepareCommandLine(raw);
  if (visitlog::IsHelpRequest(line)) return 0;
  visitlog::SplitResult split = visitlog::SplitArguments(line);
  if (split.Arguments.size() > static_cast<size_t>(visitlog::kMaxArguments)) __builtin_trap();
  visitlog::RunOptions options;
  int error = visitlog::ParseCommandLine(line, &options);
  if (error != 0) {
    if (visitlog::CommandLineMessage(error).empty()) __builtin_trap();
    return 0;
  }
  // A successful parse leaves a name of 1 to 8 bytes; a 9-byte one traps.
  if (options.DisplayName.empty() || options.DisplayName.size() > 8) __builtin_trap();
  if (options.UseBulletinDir && options.UseDisplayDir) __builtin_trap();
  visitlog::CheckConferenceBound(options.Conference, 2);
  return 0;
}
