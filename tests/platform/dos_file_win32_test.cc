// DosFile on Windows: the DOS share modes as CreateFile share flags, the
// one-byte lock other hosts' nodes meet, and what is not a disk file.
// Share flags and byte-range locks belong to the handle on Windows, so two
// handles of one process refuse each other as two nodes' processes do.
#include "platform/dos_file.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/dos_file_fixture.h"
#include "platform/failure.h"
#include "temp_tree.h"

namespace visitlog {
namespace {

using tools::ReadFileBytes;
using tools::TempTree;
using tools::WriteFileBytes;

const char* ModeName(ShareMode mode) {
  switch (mode) {
    case ShareMode::ReadDenyNone:
      return "read deny-none";
    case ShareMode::ReadDenyWrite:
      return "read deny-write";
    case ShareMode::ReadWriteDenyWrite:
      return "read-write deny-write";
    case ShareMode::CreateDenyWrite:
      return "create deny-write";
  }
  return "?";
}

TEST(DosFileWin32Test, ShareModesRefuseEachOtherAsTheStoreNeeds) {
  using enum ShareMode;
  struct Case {
    ShareMode Held;
    ShareMode Asked;
    int Expected;
  };
  const Case cases[] = {
      {ReadWriteDenyWrite, ReadDenyWrite, kPermissionDenied},       // wait test
      {ReadWriteDenyWrite, ReadWriteDenyWrite, kPermissionDenied},  // second update
      {ReadWriteDenyWrite, ReadDenyNone, kNoFailure},               // display
      {ReadWriteDenyWrite, CreateDenyWrite, kPermissionDenied},
      {ReadDenyWrite, ReadDenyWrite, kNoFailure},
      {ReadDenyWrite, ReadWriteDenyWrite, kPermissionDenied},
      {ReadDenyWrite, ReadDenyNone, kNoFailure},
      {ReadDenyNone, ReadWriteDenyWrite, kNoFailure},
      {ReadDenyNone, ReadDenyWrite, kNoFailure},
      {ReadDenyNone, CreateDenyWrite, kNoFailure},
      {CreateDenyWrite, ReadDenyNone, kNoFailure},
      {CreateDenyWrite, ReadDenyWrite, kPermissionDenied},
  };
  TempTree tree;
  std::string store = tree.Join("VISITLOG.DAT");
  for (const Case& c : cases) {
    WriteFileBytes(store, "3.30 header and records");
    DosFile held;
    ASSERT_EQ(OpenDosFile(store, c.Held, &held).Number, kNoFailure) << ModeName(c.Held);
    EXPECT_EQ(TryOpen(store, c.Asked), c.Expected)
        << ModeName(c.Held) << " held, " << ModeName(c.Asked) << " asked";
    if (c.Expected != kNoFailure && c.Held != CreateDenyWrite) {
      // A refused open must not have emptied the file another node holds.
      EXPECT_EQ(ReadFileBytes(store), "3.30 header and records") << ModeName(c.Asked);
    }
    CloseDosFile(&held);
    EXPECT_EQ(TryOpen(store, c.Asked), kNoFailure) << "released: " << ModeName(c.Asked);
  }
}

TEST(DosFileWin32Test, ClosingAnotherHandleOfTheFileKeepsTheLock) {
  TempTree tree;
  std::string store = tree.Join("VISITLOG.DAT");
  DosFile update;
  ASSERT_NO_FATAL_FAILURE(HoldStoreAfterClosingADisplayHandle(store, &update));
  EXPECT_EQ(TryOpen(store, ShareMode::ReadDenyWrite), kPermissionDenied);
}

// A node of another host (or a program that shares everything) holding only
// the byte lock, not the share flags, is refused the same way.
TEST(DosFileWin32Test, TheShareLockByteAloneRefusesOthers) {
  TempTree tree;
  std::string store = tree.Join("VISITLOG.DAT");
  WriteFileBytes(store, "3.30 header and records");
  struct Case {
    bool Exclusive;
    ShareMode Asked;
    int Expected;
  };
  const Case cases[] = {
      {true, ShareMode::ReadDenyWrite, kPermissionDenied},
      {true, ShareMode::ReadWriteDenyWrite, kPermissionDenied},
      {true, ShareMode::CreateDenyWrite, kPermissionDenied},
      {true, ShareMode::ReadDenyNone, kNoFailure},
      {false, ShareMode::ReadDenyWrite, kNoFailure},
      {false, ShareMode::ReadWriteDenyWrite, kPermissionDenied},
  };
  for (const Case& c : cases) {
    // Reading only, sharing everything: nothing but the lock stands in the way.
    HANDLE other = CreateFileA(store.c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(kShareLockOffset);
    DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (c.Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    ASSERT_TRUE(LockFileEx(other, flags, 0, 1, 0, &at));
    EXPECT_EQ(TryOpen(store, c.Asked), c.Expected)
        << (c.Exclusive ? "exclusive" : "shared") << " lock, " << ModeName(c.Asked);
    EXPECT_EQ(ReadFileBytes(store), "3.30 header and records") << ModeName(c.Asked);
    UnlockFileEx(other, 0, 1, 0, &at);
    CloseHandle(other);
  }
}

TEST(DosFileWin32Test, WhatIsNotADiskFileIsRefusedWith75) {
  TempTree tree;
  tools::MakeDirectories(tree.Join("DIR"));
  // (CON would do on Windows too, but Wine without a console of its own
  // refuses to open it at all.)
  const std::string names[] = {tree.Join("DIR"), "NUL", "\\\\.\\NUL"};
  for (const std::string& name : names) {
    EXPECT_EQ(TryOpen(name, ShareMode::ReadDenyNone), kPathFileAccess) << name;
    EXPECT_EQ(TryOpen(name, ShareMode::CreateDenyWrite), kPathFileAccess) << name;
  }
}

TEST(DosFileWin32Test, DeletingAFileAnotherNodeHoldsIsRefused) {
  TempTree tree;
  std::string path = tree.Join("DOOR.SYS");
  WriteFileBytes(path, "x");
  {
    DosFile held;
    ASSERT_EQ(OpenDosFile(path, ShareMode::ReadDenyWrite, &held).Number, kNoFailure);
    EXPECT_EQ(DeleteDosFile(path).Number, kPermissionDenied);
  }
  {
    // Deny-none shares everything, deleting too.
    DosFile held;
    ASSERT_EQ(OpenDosFile(path, ShareMode::ReadDenyNone, &held).Number, kNoFailure);
    EXPECT_EQ(DeleteDosFile(path).Number, kNoFailure);
  }
  EXPECT_FALSE(tools::FileExists(path));
}

// Whether this is Wine rather than Windows itself.
bool UnderWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// --check's question to Windows: another node's handle that writes refuses
// the store's update for the moment only, and is told apart; a file with
// the Read-only attribute refuses every open for writing on Windows, and is
// told by its attribute (Wine run as root lets root write it all the same).
// The question opens nothing for writing, so the file stays as it was.
TEST(DosFileWin32Test, ProbeTellsARefusalFromAnotherNodesHandle) {
  TempTree tree;
  const std::string store = tree.Join("VISITLOG.DAT");
  WriteFileBytes(store, "twelve bytes");
  bool held = true;
  EXPECT_EQ(ProbeDosFile(store, ShareMode::ReadWriteDenyWrite, &held).Number, kNoFailure);
  EXPECT_FALSE(held);
  for (const ShareMode other : {ShareMode::ReadWriteDenyWrite, ShareMode::CreateDenyWrite}) {
    DosFile handle;
    ASSERT_EQ(OpenDosFile(store, other, &handle).Number, kNoFailure);
    const FileFailure probed = ProbeDosFile(store, ShareMode::ReadWriteDenyWrite, &held);
    EXPECT_EQ(probed.Number, kPermissionDenied);
    EXPECT_EQ(probed.Reason, "held by another process now");
    EXPECT_TRUE(held) << "another node's handle";
    EXPECT_EQ(ProbeDosFile(store, ShareMode::ReadDenyNone, &held).Number, kNoFailure);
    EXPECT_FALSE(held);
  }
  WriteFileBytes(store, "twelve bytes");
  ASSERT_TRUE(SetFileAttributesA(store.c_str(), FILE_ATTRIBUTE_READONLY));
  for (const ShareMode mode : {ShareMode::ReadWriteDenyWrite, ShareMode::CreateDenyWrite}) {
    const FileFailure probed = ProbeDosFile(store, mode, &held);
    EXPECT_EQ(probed.Number, kPermissionDenied);
    EXPECT_NE(probed.Reason.find("Read-only attribute"), std::string::npos) << probed.Reason;
    EXPECT_FALSE(held) << "the file's own attribute";
  }
  if (!UnderWine()) {
    DosFile update;
    EXPECT_EQ(OpenDosFile(store, ShareMode::ReadWriteDenyWrite, &update).Number, kPermissionDenied);
  }
  EXPECT_EQ(ProbeDosFile(store, ShareMode::ReadDenyNone, &held).Number, kNoFailure);
  ASSERT_TRUE(SetFileAttributesA(store.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(ReadFileBytes(store), "twelve bytes");
}

TEST(DosFileWin32Test, NamesAreCodePage437Bytes) {
  TempTree tree;
  // "CAFÉ.BBS" as the board writes it: É is byte 0x90 in code page 437.
  std::string name = tree.Join("CAF\x90.BBS");
  DosFile file;
  ASSERT_EQ(OpenDosFile(name, ShareMode::CreateDenyWrite, &file).Number, kNoFailure);
  CloseDosFile(&file);
  std::wstring wide = std::wstring(tree.Path().begin(), tree.Path().end()) + L"/CAF\u00C9.BBS";
  EXPECT_NE(GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace visitlog
