// RunOptions: every setting of the command line, filled once by
// ParseCommandLine before any file is touched and only read afterwards.
#pragma once

#include <cstdint>
#include <string>

namespace visitlog {

struct RunOptions {
  std::string DisplayName;          // 1 to 8 characters; the file is this + ".BBS"
  bool UseBulletinDir = false;      // /b
  bool UseDisplayDir = false;       // /d, and the default when neither is given
  int16_t Conference = 0;           // /c:nnnn
  bool ConferenceGiven = false;     // only for the repeat test
  bool DeleteDropFile = false;      // /k
  bool IncludeLocal = false;        // /l
  bool PostDroppedCarrier = false;  // /p
  bool Quiet = false;               // /q
  bool RestrictToNode = false;      // /r
  bool IncludeSysop = false;        // /s
};

}  // namespace visitlog
