// What the door makes on the board (the caller store, the display file, a
// kept day and its directory, the run log) belongs to the board's account,
// whoever runs the door. On POSIX hosts a run as root gives each file and
// directory it has just made to the owner and group of the directory it was
// made in, so a trial run as root never leaves a file the board's account
// can no longer write (every later run of that account would meet error 70
// and lose its caller). Windows gives a new file its directory's inherited
// permissions itself: nothing is done there.
#pragma once

#include <cstdint>
#include <string>

namespace visitlog {

// `descriptor` is the open file or directory at `hostPath` that this run has
// just made. Only what this run's own account owns, and what has one name,
// is given away. Best effort: a refused change leaves the file as it is and
// the run goes on (--check names a board file the account cannot write).
void GiveToItsDirectoryOwner(intptr_t descriptor, const std::string& hostPath);

}  // namespace visitlog
