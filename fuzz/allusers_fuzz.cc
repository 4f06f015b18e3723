// ALLUSERS.DAT: the board's user file, records of 870 bytes plus 4 per
// conference. The input becomes the user file; the first two bytes choose
// the board's highest conference (so record lengths vary) and records are
// looked up at the start, in the middle, past the end and before the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "board/user_file.h"
#include "support/fuzz_board.h"

using namespace visitlog;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BbsConfig config = fuzz::SampleConfig();
  if (size >= 2) {
    config.HighestConference = static_cast<int16_t>(data[0] | (data[1] << 8));
    data += 2;
    size -= 2;
  }
  fuzz::PutFile(fuzz::Board().DataDir + "/ALLUSERS.DAT",
                std::string(reinterpret_cast<const char*>(data), size));
  for (int32_t record : {0, 1, 2, 3, 1000, -1, -2147483647 - 1, 2147483647}) {
    fuzz::RunStep([&] {
      std::string tag = ReadUserTag(record, config, fuzz::Names());
      if (tag.size() > allusers::kTagCapacity) __builtin_trap();
    });
  }
  fuzz::EndOfRun();
  return 0;
}
