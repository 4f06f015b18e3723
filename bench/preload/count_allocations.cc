// count_allocations: a library the benchmarks preload (LD_PRELOAD) into the
// real program to count its heap allocations. It takes the place of the
// C++ allocation functions, so every allocation of the program's strings,
// vectors and other containers is counted, and at the program's end writes
// the count to the file named by COUNT_ALLOCATIONS_FILE. A count that stays
// the same for a store 100 times larger shows the listing allocates nothing
// per record.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

std::atomic<unsigned long> allocations{0};

struct WriteCountAtExit {
  ~WriteCountAtExit() {
    const char* path = std::getenv("COUNT_ALLOCATIONS_FILE");
    if (path == nullptr) return;
    if (FILE* file = std::fopen(path, "w")) {
      std::fprintf(file, "%lu\n", allocations.load());
      std::fclose(file);
    }
  }
} writeCountAtExit;

void* Allocate(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++allocations;
  return std::malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  ++allocations;
  return std::malloc(size != 0 ? size : 1);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
