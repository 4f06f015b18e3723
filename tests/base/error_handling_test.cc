#include "base/error_handling.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/failure.h"

namespace visitlog {
namespace {

struct DecideCase {
  Handler Which;
  int Failure;
  int Counter;
  Outcome Expected;
};

const DecideCase kDecideCases[] = {
    // Expected failures that only change the path.
    {Handler::ExclusionListOpen, 53, 0, Outcome::ChangePath},
    {Handler::ExclusionListOpen, 70, 0, Outcome::ChangePath},
    {Handler::ExclusionListRead, 57, 0, Outcome::ChangePath},
    {Handler::StoreWaitTest, 53, 1, Outcome::ChangePath},
    {Handler::StoreWaitTest, 76, 1, Outcome::ChangePath},
    {Handler::DropFileOpen, 53, 0, Outcome::ChangePath},
    {Handler::DropFileOpen, 76, 0, Outcome::ChangePath},
    {Handler::ActivityLogOpen, 53, 0, Outcome::ChangePath},
    {Handler::DropFileDelete, 70, 0, Outcome::ChangePath},
    {Handler::DropFileDelete, 53, 0, Outcome::ChangePath},
    // Retries of 70 while the counter is below 2500.
    {Handler::StoreWaitTest, 70, 1, Outcome::RepeatAtOnce},
    {Handler::StoreWaitTest, 70, 2499, Outcome::RepeatAtOnce},
    {Handler::StoreWaitTest, 70, 2500, Outcome::ErrorLineReport},
    {Handler::StoreUpdateOpen, 70, 17, Outcome::RepeatAtOnce},
    {Handler::StoreUpdateOpen, 53, 1, Outcome::ErrorLineReport},
    {Handler::DisplayFile, 70, 2499, Outcome::RepeatAtOnce},
    {Handler::DisplayFile, 70, 2500, Outcome::ErrorLineReport},
    {Handler::DisplayFile, 76, 1, Outcome::ErrorLineReport},
    {Handler::UserFile, 70, 10, Outcome::RepeatAtOnce},
    {Handler::UserFile, 53, 1, Outcome::ErrorLineReport},
    // 70 is not repeated elsewhere.
    {Handler::CallerStore, 70, 0, Outcome::ErrorLineReport},
    {Handler::DropFileRead, 70, 0, Outcome::ErrorLineReport},
    {Handler::DropFileRead, 62, 0, Outcome::ErrorLineReport},
    {Handler::DropFileOpen, 70, 0, Outcome::ErrorLineReport},
    {Handler::ActivityLogRead, 53, 0, Outcome::ErrorLineReport},
    {Handler::StoreWaitTest, 57, 1, Outcome::ErrorLineReport},
    // The two reports of the configuration files.
    {Handler::ConfigurationOpen, 53, 0, Outcome::CannotAccessReport},
    {Handler::ConfigurationOpen, 70, 0, Outcome::CannotAccessReport},
    {Handler::ConfigurationRead, 62, 0, Outcome::ErrorLineReport},
    {Handler::ConferenceFileOpen, 76, 0, Outcome::CannotAccessReport},
    {Handler::ConferenceFileRead, 53, 0, Outcome::ErrorLineReport},
};

class DecideOutcomeTest : public ::testing::TestWithParam<DecideCase> {};

TEST_P(DecideOutcomeTest, FollowsTheHandlerTable) {
  const DecideCase& c = GetParam();
  EXPECT_EQ(DecideOutcome(c.Which, c.Failure, c.Counter), c.Expected)
      << "handler " << static_cast<int>(c.Which) << " failure " << c.Failure << " counter "
      << c.Counter;
}

INSTANTIATE_TEST_SUITE_P(Table, DecideOutcomeTest, ::testing::ValuesIn(kDecideCases));

TEST(ErrorHandlingTest, ALockedFileIsTriedTwoThousandFiveHundredTimes) {
  // Counting as HandleFailure does: raise first, then decide.
  int counter = 0;
  int attempts = 0;
  while (true) {
    ++attempts;
    ++counter;
    if (DecideOutcome(Handler::StoreWaitTest, kPermissionDenied, counter) !=
        Outcome::RepeatAtOnce) {
      break;
    }
  }
  EXPECT_EQ(attempts, 2500);
}

TEST(ErrorHandlingTest, RetryingHandlersCountEveryFailure) {
  ResetRetryCounter();
  EXPECT_EQ(HandleFailure(Handler::StoreWaitTest, kFileNotFound, 10000, "VISITLOG.DAT"),
            Outcome::ChangePath);
  EXPECT_EQ(RetryCounter(), 1);
  EXPECT_EQ(HandleFailure(Handler::UserFile, kPermissionDenied, 60000, "ALLUSERS.DAT"),
            Outcome::RepeatAtOnce);
  EXPECT_EQ(RetryCounter(), 2);
  EXPECT_EQ(HandleFailure(Handler::DropFileOpen, kFileNotFound, 10070, "DOOR.SYS"),
            Outcome::ChangePath);
  EXPECT_EQ(RetryCounter(), 2);
  ResetRetryCounter();
  EXPECT_EQ(RetryCounter(), 0);
}

TEST(ErrorHandlingTest, ErrorLineText) {
  EXPECT_EQ(ErrorLineText(10130, 70, "GUESTS.BBS"),
            ">> Line 10130 , error 70 on accessing GUESTS.BBS <<");
  EXPECT_EQ(ErrorLineText(30000, 62, "DOOR.SYS"),
            ">> Line 30000 , error 62 on accessing DOOR.SYS <<");
}

TEST(ErrorHandlingTest, CannotAccessReportFollowsWhatWasPrinted) {
  std::string out;
  ConsoleCaptureForTest(&out, false);
  ConsoleWrite("banner");
  ConsoleLineEnd();
  EXPECT_THROW(HandleFailure(Handler::ConfigurationOpen, kFileNotFound, 40000, "MAKEWILD.DAT"),
               RunEnded);
  EXPECT_EQ(out, "banner\n\nERROR - cannot access MAKEWILD.DAT from within current directory\n");
  ConsoleCaptureForTest(nullptr, false);
}

}  // namespace
}  // namespace visitlog
