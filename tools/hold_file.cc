// hold_file: another node holding a board file. Opens the file with the
// share mode a node uses for it (through the program's own platform layer, so
// a Windows holder takes the Windows share flags and lock, a Linux holder the
// POSIX lock), says so on standard output, and keeps the file open until its
// standard input ends. Built for both hosts, for the share checks that put a
// Linux and a Windows node against each other.
//
//   hold_file <path> update|writer|reader|display
//
//   update   read and write, others denied write (the caller store's update handle)
//   writer   created or emptied for writing, others denied write (the display file)
//   reader   read, others denied write (the store's wait test)
//   display  read, others denied nothing (the store read for the display file)
//
// Prints "held" once the file is open, or "refused <failure>" and exits 1.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dos_file.h"

namespace {

bool ModeNamed(const std::string& name, visitlog::ShareMode* mode) {
  using visitlog::ShareMode;
  if (name == "update")
    *mode = ShareMode::ReadWriteDenyWrite;
  else if (name == "writer")
    *mode = ShareMode::CreateDenyWrite;
  else if (name == "reader")
    *mode = ShareMode::ReadDenyWrite;
  else if (name == "display")
    *mode = ShareMode::ReadDenyNone;
  else
    return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  visitlog::ShareMode mode{};
  if (argc != 3 || !ModeNamed(argv[2], &mode)) {
    std::fputs("usage: hold_file <path> update|writer|reader|display\n", stderr);
    return 2;
  }
  visitlog::DosFile file;
  const int failure = visitlog::OpenDosFile(argv[1], mode, &file);
  if (failure != 0) {
    std::printf("refused %d\n", failure);
    return 1;
  }
  std::puts("held");
  std::fflush(stdout);
  // Held until the other side closes our input (or ends).
  char buffer[256];
  while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
  }
  visitlog::CloseDosFile(&file);
  return 0;
}
