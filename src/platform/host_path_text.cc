// Host paths in messages, the same on every host.
#include <filesystem>
#include <system_error>

#include "platform/dos_path.h"

namespace visitlog {

std::string HostPathForPeople(std::string_view hostPath) {
  // A DOS path on a drive this host could not map stays as the board wrote it.
  if (hostPath.size() >= 2 && hostPath[1] == ':') return std::string(hostPath);
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(hostPath), error);
  if (error) return std::string(hostPath);
  return path.lexically_normal().string();
}

}  // namespace visitlog
