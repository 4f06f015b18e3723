#include "platform/memory_reserve.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace visitlog {

namespace {

void* reserve = nullptr;
const char* programName = "";
int statusWithout = 0;

// A refused allocation is not tried again: the run is to end. The reserve
// given back holds the exception and the run's end.
void GiveBackReserve() {
  if (reserve == nullptr) {
    // Not even a small reserve was there: the exception itself could not
    // be made. One line that needs no memory, and the run ends as if it
    // had been halted: what it wrote stays, DOOR.SYS too.
    std::fputs(programName, stderr);
    std::fputs(": out of memory\n", stderr);
    std::_Exit(statusWithout);
  }
  std::free(reserve);
  reserve = nullptr;
  throw std::bad_alloc();
}

}  // namespace

void KeepMemoryReserve(const char* program, int status) {
  programName = program;
  statusWithout = status;
  // Under a tight limit the whole reserve may not fit: a smaller one still
  // holds the exception and the few short texts of the run's end.
  for (size_t size = kMemoryReserveBytes; reserve == nullptr && size >= 1024; size /= 2) {
    reserve = std::malloc(size);
  }
  std::set_new_handler(GiveBackReserve);
}

}  // namespace visitlog
