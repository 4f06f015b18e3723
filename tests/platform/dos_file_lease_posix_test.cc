// An open of a file whose lease another process never gives back (on the
// tests' virtual clock): the open waits, but not without bound; after the
// longest lease break it gives up as refused by another process.
#include <gtest/gtest.h>

#include <string>

#include "platform/dos_file.h"
#include "platform/failure.h"
#include "support/lease_holder_posix.h"
#include "support/virtual_clock.h"
#include "temp_tree.h"

namespace visitlog {
namespace {

TEST(DosFileLeaseTest, LeaseNeverGivenBackIsWaitedForThenRefused) {
  tools::TempTree tree;
  const std::string path = tree.Join("LEASED.DAT");
  tools::WriteFileBytes(path, "eight by");
  {
    test_support::LeaseHolder holder(path, -1);
    if (!holder.Held()) GTEST_SKIP() << "no leases here: " << holder.WhyNot();
    const double before = test_support::VirtualSecondsSlept();
    DosFile file;
    EXPECT_EQ(OpenDosFile(path, ShareMode::CreateDenyWrite, &file).Number, kPermissionDenied);
    EXPECT_FALSE(file.IsOpen());
    const double waited = test_support::VirtualSecondsSlept() - before;
    // The kernel's own limit for a lease break is 45 seconds by default.
    EXPECT_GE(waited, 45);
    EXPECT_LE(waited, 120);
    EXPECT_TRUE(holder.Broken());
  }
  // Read once the holder has ended: a blocking open would wait for the break.
  EXPECT_EQ(tools::ReadFileBytes(path), "eight by") << "nothing emptied";
}

}  // namespace
}  // namespace visitlog
