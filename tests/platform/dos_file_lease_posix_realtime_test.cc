// Opens of a file whose lease another process holds, on the host's clock: the
// holder lets go a moment after the break begins (as Samba does once the SMB
// client that had an oplock on the file has given it back), and the open
// waits for that in every share mode instead of failing as held.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/dos_file.h"
#include "platform/failure.h"
#include "support/lease_holder_posix.h"
#include "temp_tree.h"

namespace visitlog {
namespace {

using test_support::LeaseHolder;

constexpr double kReleaseAfter = 0.15;

TEST(DosFileLeaseTest, EveryShareModeWaitsForTheBreak) {
  for (ShareMode mode : {ShareMode::ReadDenyNone, ShareMode::ReadDenyWrite,
                         ShareMode::ReadWriteDenyWrite, ShareMode::CreateDenyWrite}) {
    SCOPED_TRACE(static_cast<int>(mode));
    tools::TempTree tree;
    const std::string path = tree.Join("LEASED.DAT");
    tools::WriteFileBytes(path, "eight by");
    LeaseHolder holder(path, kReleaseAfter);
    if (!holder.Held()) GTEST_SKIP() << "no leases here: " << holder.WhyNot();
    const auto start = std::chrono::steady_clock::now();
    DosFile file;
    EXPECT_EQ(OpenDosFile(path, mode, &file).Number, kNoFailure);
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(holder.Broken());
    EXPECT_GE(waited, kReleaseAfter * 0.9) << "opened before the holder let go";
    int64_t length = -1;
    ASSERT_EQ(FileLength(file, &length).Number, kNoFailure);
    EXPECT_EQ(length, mode == ShareMode::CreateDenyWrite ? 0 : 8);
    EXPECT_EQ(CloseDosFile(&file).Number, kNoFailure);
  }
}

}  // namespace
}  // namespace visitlog
