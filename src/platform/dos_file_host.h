// The host's half of DosFile: every function dos_file_posix.cc and
// dos_file_win32.cc implement. The shared half (dos_file.cc) keeps the run's
// table of open files, the write queue and text reading, and calls these for
// what only the host can do. Only the DosFile files include this header.
// Every function returns the failure with the host's reason but without the
// host path, which the shared half adds; a success is the empty failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dos_file.h"
#include "platform/failure.h"

namespace visitlog {

// Opens hostPath for `mode` with its share lock taken, without waiting, and
// emptied for CreateDenyWrite only once the lock is held. A directory or
// anything else that is not a disk file fails with 75.
FileFailure OpenHostFile(const std::string& hostPath, ShareMode mode, int* fd);
// Closing releases the share lock.
FileFailure CloseHostFile(int fd);
// Reads up to `size` bytes at the file's own position; *got is 0 at the end.
FileFailure ReadNextHostBytes(int fd, char* buffer, size_t size, size_t* got);
// Reads up to `size` bytes at `offset` (not negative); *got tells how many
// were there. May move the file's own position (see dos_file.h).
FileFailure ReadHostAt(int fd, int64_t offset, uint8_t* buffer, size_t size, size_t* got);
// Writes all `size` bytes at `offset` (not negative).
FileFailure WriteHostAt(int fd, int64_t offset, const uint8_t* bytes, size_t size);
FileFailure HostFileLength(int fd, int64_t* length);
FileFailure FlushHostFile(int fd);
FileFailure DeleteHostFile(const std::string& hostPath);
// Whether LookWithoutBreaking is on (dos_file.h).
bool LookingOnly();
// Makes the directory hostPath; one there already is no failure, a file or
// anything else in its place fails with 75.
FileFailure MakeHostDirectory(const std::string& hostPath);
// ProbeDosFile's answer for hostPath (dos_file.h).
FileFailure ProbeHostFile(const std::string& hostPath, ShareMode mode, bool* held);
// ProbeDeleteDosFile's answer for hostPath (dos_file.h).
FileFailure ProbeHostDelete(const std::string& hostPath);

}  // namespace visitlog
