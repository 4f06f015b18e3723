// CONFDESC.DAT: the conference records with their bulletin and display
// directories. The input becomes the board's CONFDESC.DAT and every
// conference of the sample board (0 to 2) and one past it are looked up.
#include <cstddef>
#include <cstdint>
#include <string>

#include "board/conference_dirs.h"
#include "support/fuzz_board.h"

using namespace visitlog;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::Board().Home + "/CONFDESC.DAT";
  fuzz::PutFile(path, std::string(reinterpret_cast<const char*>(data), size));
  for (int16_t conference : {int16_t{0}, int16_t{1}, int16_t{2}, int16_t{3}}) {
    BbsConfig config = fuzz::SampleConfig();
    fuzz::RunStep([&] {
      ReadConferenceDirs(conference, fuzz::Names(), &config);
      if (config.BulletinDir.size() > 67 || config.DisplayDir.size() > 67) __builtin_trap();
    });
  }
  fuzz::EndOfRun();
  return 0;
}
