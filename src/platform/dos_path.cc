#include "platform/dos_path.h"

namespace visitlog {

std::string DriveSettingName(char drive) {
  char letter = (drive >= 'a' && drive <= 'z') ? static_cast<char>(drive - 'a' + 'A') : drive;
  return std::string("VISITLOG_DRIVE_") + letter;
}

}  // namespace visitlog
