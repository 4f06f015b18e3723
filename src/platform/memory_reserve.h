// A run that the host gives no more memory ends as a report, never as an
// abort: at its start the program keeps a reserve, which the first refused
// allocation gives back before std::bad_alloc is thrown, so that throwing
// it and ending the run (the report, its line on standard error and in the
// run log) have the memory they need.
#pragma once

#include <cstddef>

namespace visitlog {

// Far above what the end of a run takes.
inline constexpr size_t kMemoryReserveBytes = size_t{256} * 1024;

// Takes the reserve (a smaller one when that is refused) and installs the
// new-handler that gives it back. When not even a small one was had, a
// refused allocation ends the process at once with "<program>: out of
// memory" on standard error and exit status `status`. Called again, it
// keeps the reserve it has and takes the new name and status.
void KeepMemoryReserve(const char* program, int status);

}  // namespace visitlog
