// The caller store against another process's lock, on the host's clock: the
// retry pauses must take real time for the other side to let go.
#include "store/caller_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/error_handling.h"
#include "platform/dos_file.h"
#include "store/store_fixture.h"

namespace visitlog {
namespace {

using storetest::kToday;

class CallerStoreRealTimeTest : public storetest::StoreTest {};

// Another node's wait test holds the store's shared lock for a moment: the
// wait test passes, the update open is refused, and it is repeated rather
// than ending the run.
TEST_F(CallerStoreRealTimeTest, RefusedUpdateOpenIsRepeated) {
  WriteStore(tools::StoreBytes(kToday, std::vector<tools::SampleRecord>(3)));
  const std::string path = config_.DataPath + names_.StoreFile;
  DosFile otherWaitTest;
  ASSERT_EQ(OpenDosFile(path, ShareMode::ReadDenyWrite, &otherWaitTest).Number, 0);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    CloseDosFile(&otherWaitTest);
  });
  CallerStore store;
  int32_t count = -1;
  EXPECT_NO_THROW(count = OpenStoreForUpdate(kToday, config_, names_, &store));
  release.join();
  EXPECT_EQ(count, 3);
  EXPECT_GT(RetryCounter(), 0) << "the refusals were counted";
  EXPECT_LT(RetryCounter(), kRetryLimit);
  EXPECT_EQ(Out, "") << "no report";
  CloseStore(&store);
}

}  // namespace
}  // namespace visitlog
