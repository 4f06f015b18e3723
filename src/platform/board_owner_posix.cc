// POSIX: what a run as root makes goes to its directory's owner and group
// (board_owner.h).
#include "platform/board_owner.h"

#include <sys/stat.h>
#include <unistd.h>

namespace visitlog {

void GiveToItsDirectoryOwner(intptr_t descriptor, const std::string& hostPath) {
  // Only root may give a file away; any other account's files are its own.
  const uid_t self = geteuid();
  if (self != 0) return;
  const int fd = static_cast<int>(descriptor);
  struct stat made {};
  if (fstat(fd, &made) != 0 || made.st_uid != self) return;
  // A file with a second name is not one this run made alone.
  if (!S_ISDIR(made.st_mode) && made.st_nlink != 1) return;
  std::string directory = hostPath;
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  const size_t slash = directory.find_last_of('/');
  directory = slash == std::string::npos ? std::string(".")
              : slash == 0               ? std::string("/")
                                         : directory.substr(0, slash);
  struct stat place {};
  if (stat(directory.c_str(), &place) != 0) return;
  if (place.st_uid == made.st_uid && place.st_gid == made.st_gid) return;
  // Refused (a share that maps root away, say): the file stays as it is.
  if (fchown(fd, place.st_uid, place.st_gid) != 0) return;
}

}  // namespace visitlog
