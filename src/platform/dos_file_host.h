// The host's half of DosFile, one file per host (dos_file_posix.cc,
// dos_file_win32.cc). The shared half (dos_file.cc) keeps the run's table of
// open files, the write queue and text reading, and calls these for what
// only the host can do. Every function returns 0 or a failure number.
#pragma once

#include <cstddef>
#include <string>

#include "platform/dos_file.h"

namespace visitlog {

// Opens hostPath for `mode` with its share lock taken, without waiting, and
// emptied for CreateDenyWrite only once the lock is held. A directory or
// anything else that is not a disk file fails with 75.
int OpenHostFile(const std::string& hostPath, ShareMode mode, int* fd);
// Closing releases the share lock.
int CloseHostFile(int fd);
// Reads up to `size` bytes at the file's own position; *got is 0 at the end.
int ReadNextHostBytes(int fd, char* buffer, size_t size, size_t* got);
int DeleteHostFile(const std::string& hostPath);

}  // namespace visitlog
