// DosFile on POSIX hosts: share modes held by another process, and the
// errno table.
#include "platform/dos_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos_file_fixture.h"
#include "platform/failure.h"
#include "platform/failure_host.h"
#include "temp_tree.h"

namespace visitlog {
namespace {

using tools::ReadFileBytes;
using tools::TempTree;
using tools::WriteFileBytes;

// A child process that opens `path` in `mode`, reports the result, and
// keeps the handle until told to close it.
class HoldingChild {
 public:
  // Returns only once the child has tried its open, so the share mode is already held, or refused,
  // when the test goes on.
  HoldingChild(const std::string& path, ShareMode mode) {
    int toChild[2];
    int toParent[2];
    EXPECT_EQ(pipe(toChild), 0);
    EXPECT_EQ(pipe(toParent), 0);
    pid_ = fork();
    if (pid_ == 0) {
      // With its own copy of the write end closed, the child's wait below also ends, by end of
      // file, if the test process dies.
      close(toChild[1]);
      close(toParent[0]);
      DosFile file;
      // The failure number travels as a single byte, so it must fit in a char.
      char result = static_cast<char>(OpenDosFile(path, mode, &file).Number);
      (void)!write(toParent[1], &result, 1);
      char go = 0;
      (void)!read(toChild[0], &go, 1);
      CloseDosFile(&file);
      // _exit skips the exit handlers and stdio buffers copied from the parent, which would
      // otherwise run and print a second time.
      _exit(0);
    }
    close(toChild[0]);
    // While the parent kept this end open, its read below would block forever if the child died
    // before reporting.
    close(toParent[1]);
    release_ = toChild[1];
    char result = 0;
    EXPECT_EQ(read(toParent[0], &result, 1), 1);
    close(toParent[0]);
    openResult_ = result;
  }
  ~HoldingChild() { Release(); }

  int OpenResult() const { return openResult_; }
  // Waits for the child to exit, so its handle is gone on return and an open tried next cannot
  // race with it. Clearing pid_ makes a second call, such as the destructor's after an explicit
  // release, do nothing.
  void Release() {
    if (pid_ <= 0) return;
    char go = 1;
    (void)!write(release_, &go, 1);
    close(release_);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  int openResult_ = -1;
};

TEST(DosFileTest, ShareModesBlockAcrossProcessesAsTheStoreNeeds) {
  TempTree tree;
  std::string store = tree.Join("VISITLOG.DAT");
  WriteFileBytes(store, "3.30 header and records");

  {
    HoldingChild update(store, ShareMode::ReadWriteDenyWrite);
    ASSERT_EQ(update.OpenResult(), kNoFailure);
    EXPECT_EQ(TryOpen(store, ShareMode::ReadDenyWrite), kPermissionDenied);       // wait test
    EXPECT_EQ(TryOpen(store, ShareMode::ReadWriteDenyWrite), kPermissionDenied);  // second update
    EXPECT_EQ(TryOpen(store, ShareMode::ReadDenyNone), kNoFailure);               // display
    EXPECT_EQ(TryOpen(store, ShareMode::CreateDenyWrite), kPermissionDenied);
    // A refused create must not have emptied the file another node holds.
    EXPECT_EQ(ReadFileBytes(store), "3.30 header and records");
    // The same open that was refused above must now succeed, which shows the child's handle alone
    // stood in the way.
    update.Release();
    EXPECT_EQ(TryOpen(store, ShareMode::ReadDenyWrite), kNoFailure);
  }
  {
    // Two readers that deny writing get along; only a writer is refused.
    HoldingChild waitTest(store, ShareMode::ReadDenyWrite);
    ASSERT_EQ(waitTest.OpenResult(), kNoFailure);
    EXPECT_EQ(TryOpen(store, ShareMode::ReadDenyWrite), kNoFailure);
    EXPECT_EQ(TryOpen(store, ShareMode::ReadWriteDenyWrite), kPermissionDenied);
  }
  {
    HoldingChild display(store, ShareMode::ReadDenyNone);
    ASSERT_EQ(display.OpenResult(), kNoFailure);
    EXPECT_EQ(TryOpen(store, ShareMode::ReadWriteDenyWrite), kNoFailure);
  }
}

TEST(DosFileTest, ClosingAnotherHandleOfTheFileKeepsTheLock) {
  TempTree tree;
  std::string store = tree.Join("VISITLOG.DAT");
  DosFile update;
  // An ASSERT inside the helper leaves only the helper, so this macro is needed to stop the test
  // too.
  ASSERT_NO_FATAL_FAILURE(HoldStoreAfterClosingADisplayHandle(store, &update));
  // Asked from a second process, since classic POSIX locks never conflict within one.
  HoldingChild other(store, ShareMode::ReadDenyWrite);
  EXPECT_EQ(other.OpenResult(), kPermissionDenied);
}

TEST(DosFileTest, ErrnoValuesBecomeFailureNumbers) {
  EXPECT_EQ(FailureFromErrno(ENOSPC).Number, kDiskFull);
  // A read-only file system gives the same number as a share mode refusal.
  EXPECT_EQ(FailureFromErrno(EROFS).Number, kPermissionDenied);
  EXPECT_EQ(FailureFromErrno(EIO).Number, kIoError);
  EXPECT_EQ(FailureFromErrno(EMFILE).Number, kTooManyFiles);
}

}  // namespace
}  // namespace visitlog
