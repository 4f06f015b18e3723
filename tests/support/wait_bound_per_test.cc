// In-process tests run many steps of many runs in one process: each test
// starts with the run's bound on waiting for other processes untouched, as
// each run of the program does.
#include <gtest/gtest.h>

#include "platform/wait_bound.h"

namespace visitlog::test_support {
namespace {

class FreshWaitBound : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { StartWaitBound(); }
};

const bool kListening = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshWaitBound);
  return true;
}();

}  // namespace
}  // namespace visitlog::test_support
