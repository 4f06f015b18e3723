// hold_file: another node holding a board file. Opens the file with the
// share mode a node uses for it (through the program's own platform layer, so
// a Windows holder takes the Windows share flags and lock, a Linux holder the
// POSIX lock), says so on standard output, and keeps the file open until its
// standard input ends. Built for both hosts, for the share checks that put a
// Linux and a Windows node against each other.
//
//   hold_file <path> update|writer|reader|display
//   hold_file --windows-open-parameters
//
//   update   read and write, others denied write (the caller store's update handle)
//   writer   created or emptied for writing, others denied write (the display file)
//   reader   read, others denied write (the store's wait test)
//   display  read, others denied nothing (the store read for the display file)
//
// Prints "held" once the file is open, or "refused <failure>" and exits 1.
//
// --windows-open-parameters prints, one line a mode, what a Windows node
// gives CreateFileW and LockFileEx for that mode (platform/windows_open.h),
// for the checks that stand in for a Windows node on a file server's wire:
//
//   update access=0xc0000000 share=0x1 disposition=4 attributes=0x80 lock=exclusive empty=no
//   lock offset=0x7ffffff0 length=1
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dos_file.h"
#include "platform/windows_open.h"

namespace {

using visitlog::ShareMode;

struct NamedMode {
  const char* Name;
  ShareMode Mode;
};

constexpr NamedMode kModes[] = {
    {"update", ShareMode::ReadWriteDenyWrite},
    {"writer", ShareMode::CreateDenyWrite},
    {"reader", ShareMode::ReadDenyWrite},
    {"display", ShareMode::ReadDenyNone},
};

bool ModeNamed(const std::string& name, ShareMode* mode) {
  for (const NamedMode& named : kModes) {
    if (name == named.Name) {
      *mode = named.Mode;
      return true;
    }
  }
  return false;
}

const char* LockName(visitlog::ShareLockKind lock) {
  switch (lock) {
    case visitlog::ShareLockKind::Shared:
      return "shared";
    case visitlog::ShareLockKind::Exclusive:
      return "exclusive";
    case visitlog::ShareLockKind::None:
      break;
  }
  return "none";
}

void PrintWindowsOpenParameters() {
  for (const NamedMode& named : kModes) {
    const visitlog::WindowsOpen how = visitlog::WindowsOpenFor(named.Mode);
    std::printf("%s access=0x%" PRIx32 " share=0x%" PRIx32 " disposition=%" PRIu32
                " attributes=0x%" PRIx32 " lock=%s empty=%s\n",
                named.Name, how.DesiredAccess, how.ShareMode, how.CreationDisposition,
                how.FlagsAndAttributes, LockName(how.Lock), how.EmptiedOnceLocked ? "yes" : "no");
  }
  std::printf("lock offset=0x%" PRIx64 " length=1\n",
              static_cast<uint64_t>(visitlog::kShareLockOffset));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--windows-open-parameters") == 0) {
    PrintWindowsOpenParameters();
    return 0;
  }
  ShareMode mode{};
  if (argc != 3 || !ModeNamed(argv[2], &mode)) {
    std::fputs(
        "usage: hold_file <path> update|writer|reader|display\n"
        "       hold_file --windows-open-parameters\n",
        stderr);
    return 2;
  }
  visitlog::DosFile file;
  const int failure = visitlog::OpenDosFile(argv[1], mode, &file).Number;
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
