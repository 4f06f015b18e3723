// MAKEWILD.DAT: the board's main configuration, read at fixed offsets. The
// input becomes the board's MAKEWILD.DAT; a configuration that reads is
// bounded and its conference's directories are read too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "board/bbs_config.h"
#include "board/conference_dirs.h"
#include "run/command_line.h"
#include "support/fuzz_board.h"

using namespace visitlog;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::Board().Home + "/MAKEWILD.DAT";
  fuzz::PutFile(path, std::string(reinterpret_cast<const char*>(data), size));
  fuzz::RunStep([&] {
    BbsConfig config = ReadBbsConfig(fuzz::Names());
    if (config.BoardName.size() > makewild::kBoardNameCapacity) __builtin_trap();
    if (config.DataPath.size() > makewild::kPathCapacity) __builtin_trap();
    if (CheckConferenceBound(0, config.HighestConference) == 0) {
      ReadConferenceDirs(0, fuzz::Names(), &config);
    }
    ResolveNodeNumber("3", &config);
  });
  fuzz::EndOfRun();
  return 0;
}
