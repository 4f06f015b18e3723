// count_allocations: a library the benchmarks preload (LD_PRELOAD) into the
// real program to count its heap allocations. It takes the place of the C
// library's allocation functions, which every C++ allocation ends in as well
// (the program carries its own copy of the C++ library, whose operator new a
// preloaded library could not replace), so every allocation of the
// program's strings, vectors and other containers is counted, and the few of
// the C library itself. At the program's end it writes the count to the file
// named by COUNT_ALLOCATIONS_FILE. A count that stays the same for a store
// 100 times larger shows the listing allocates nothing per record.
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

// glibc's own entry points, which its malloc, calloc and realloc are.
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_realloc(void* p, std::size_t size);

namespace {

std::atomic<unsigned long> allocations{0};
bool counting = true;

struct WriteCountAtExit {
  ~WriteCountAtExit() {
    const unsigned long count = allocations.load();
    counting = false;  // the report's own file is not the program's
    const char* path = std::getenv("COUNT_ALLOCATIONS_FILE");
    if (path == nullptr) return;
    if (FILE* file = std::fopen(path, "w")) {
      std::fprintf(file, "%lu\n", count);
      std::fclose(file);
    }
  }
} writeCountAtExit;

}  // namespace

extern "C" void* malloc(std::size_t size) {
  if (counting) ++allocations;
  return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size) {
  if (counting) ++allocations;
  return __libc_calloc(count, size);
}

extern "C" void* realloc(void* p, std::size_t size) {
  if (counting) ++allocations;
  return __libc_realloc(p, size);
}
