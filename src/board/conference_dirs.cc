#include "board/conference_dirs.h"

namespace visitlog {

// Placeholder until the conference reader lands.
void ReadConferenceDirs(int16_t, const FileNames&, BbsConfig*) {}
void ResolveNodeNumber(const char*, BbsConfig*) {}

}  // namespace visitlog
