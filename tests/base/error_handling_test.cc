/*
 * Checks how a file failure turns into a decision, and how a report ends a run. DecideOnFailure is
 * driven by a table of handler, failure number and counter, while MayChangePath must agree with it
 * for each row of kHandlerTable. HandleFailure adds the retry counter to that decision and, for a
 * report, stores the line in TheRunOutcome and throws RunEnded. The counter, the run outcome and
 * the console capture are shared by the whole process, so the tests that touch them set them back
 * before ending.
 */
#include "base/error_handling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_outcome.h"
#include "platform/console.h"
#include "platform/failure.h"
#include "support/virtual_clock.h"

namespace visitlog {
namespace {

// One call of DecideOnFailure and its answer. Counter is the value after the current failure was
// counted, so 1 stands for a first failure of a handler that counts.
struct DecideCase {
  Handler Which;
  int Failure;
  int Counter;
  HandlerDecision Expected;
};

// Rows come in pairs around the limit: StoreWaitTest with 70 still repeats at 2499 and reports at
// 2500. Reaching the limit need not end the run, though: the exclusion list's handlers change the
// path at 2500 instead.
const DecideCase kDecideCases[] = {
    // Expected failures that only change the path.
    {Handler::ExclusionListOpen, 53, 1, HandlerDecision::ChangePath},
    {Handler::ExclusionListOpen, 70, 2500, HandlerDecision::ChangePath},
    {Handler::ExclusionListRead, 57, 1, HandlerDecision::ChangePath},
    {Handler::ExclusionListRead, 70, 2500, HandlerDecision::ChangePath},
    {Handler::StoreWaitTest, 53, 1, HandlerDecision::ChangePath},
    {Handler::StoreWaitTest, 76, 1, HandlerDecision::ChangePath},
    {Handler::DropFileOpen, 53, 0, HandlerDecision::ChangePath},
    {Handler::DropFileOpen, 76, 0, HandlerDecision::ChangePath},
    {Handler::ActivityLogOpen, 53, 0, HandlerDecision::ChangePath},
    {Handler::DropFileDelete, 70, 0, HandlerDecision::ChangePath},
    {Handler::DropFileDelete, 53, 0, HandlerDecision::ChangePath},
    // Retries of 70 while the counter is below 2500.
    {Handler::StoreWaitTest, 70, 1, HandlerDecision::RepeatAfterPause},
    {Handler::StoreWaitTest, 70, 2499, HandlerDecision::RepeatAfterPause},
    {Handler::StoreWaitTest, 70, 2500, HandlerDecision::ErrorLineReport},
    {Handler::StoreUpdateOpen, 70, 17, HandlerDecision::RepeatAfterPause},
    {Handler::StoreUpdateOpen, 53, 1, HandlerDecision::ErrorLineReport},
    // The day archive: an archive another process holds is waited for; a
    // missing one (the store's day taken back) changes the path; anything
    // else keeps the day from being kept and ends the run.
    {Handler::DayArchiveOpen, 70, 1, HandlerDecision::RepeatAfterPause},
    {Handler::DayArchiveOpen, 70, 2500, HandlerDecision::ErrorLineReport},
    {Handler::DayArchiveOpen, 53, 1, HandlerDecision::ChangePath},
    {Handler::DayArchiveOpen, 76, 1, HandlerDecision::ChangePath},
    {Handler::DayArchiveOpen, 61, 1, HandlerDecision::ErrorLineReport},
    {Handler::DayArchiveError, 70, 1, HandlerDecision::ErrorLineReport},
    {Handler::DayArchiveError, 61, 1, HandlerDecision::ErrorLineReport},
    {Handler::DayArchiveError, 53, 1, HandlerDecision::ErrorLineReport},
    {Handler::DisplayFileError, 70, 2499, HandlerDecision::RepeatAfterPause},
    {Handler::DisplayFileError, 70, 2500, HandlerDecision::ErrorLineReport},
    {Handler::DisplayFileError, 76, 1, HandlerDecision::ErrorLineReport},
    {Handler::UserFile, 70, 10, HandlerDecision::RepeatAfterPause},
    // The exclusion list is never skipped for being busy for a moment.
    {Handler::ExclusionListOpen, 70, 1, HandlerDecision::RepeatAfterPause},
    {Handler::ExclusionListRead, 70, 2499, HandlerDecision::RepeatAfterPause},
    {Handler::UserFile, 53, 1, HandlerDecision::ErrorLineReport},
    // 70 is not repeated elsewhere.
    {Handler::CallerStoreError, 70, 0, HandlerDecision::ErrorLineReport},
    {Handler::DropFileRead, 70, 0, HandlerDecision::ErrorLineReport},
    {Handler::DropFileRead, 62, 0, HandlerDecision::ErrorLineReport},
    {Handler::DropFileOpen, 70, 0, HandlerDecision::ErrorLineReport},
    {Handler::ActivityLogRead, 53, 0, HandlerDecision::ErrorLineReport},
    {Handler::StoreWaitTest, 57, 1, HandlerDecision::ErrorLineReport},
    // The two reports of the configuration files.
    {Handler::ConfigurationOpen, 53, 0, HandlerDecision::CannotAccessReport},
    {Handler::ConfigurationOpen, 70, 0, HandlerDecision::CannotAccessReport},
    {Handler::ConfigurationRead, 62, 0, HandlerDecision::ErrorLineReport},
    {Handler::ConferenceFileOpen, 76, 0, HandlerDecision::CannotAccessReport},
    {Handler::ConferenceFileRead, 53, 0, HandlerDecision::ErrorLineReport},
};

class DecideOnFailureTest : public ::testing::TestWithParam<DecideCase> {};

TEST_P(DecideOnFailureTest, FollowsTheHandlerTable) {
  const DecideCase& c = GetParam();
  EXPECT_EQ(DecideOnFailure(c.Which, c.Failure, c.Counter), c.Expected)
      << "handler " << static_cast<int>(c.Which) << " failure " << c.Failure << " counter "
      << c.Counter;
}

// Without this the parameterized test above has no cases to run; a row added to the table is
// picked up here by itself.
INSTANTIATE_TEST_SUITE_P(Table, DecideOnFailureTest, ::testing::ValuesIn(kDecideCases));

// MayChangePath, which chooses each call's form when it is built, says yes
// exactly for the handlers whose decisions ever give ChangePath.
TEST(ErrorHandlingTest, MayChangePathAgreesWithEveryDecision) {
  // A handler that changes the path only for a number absent from this list would look as if it
  // never did, so a failure number that gets its own decision belongs here too.
  const int failures[] = {kFileNotFound, kPathNotFound, kPermissionDenied, kIoError,
                          kDiskFull,     kInputPastEnd, kPathFileAccess,   kInternalError};
  int pathChanging = 0;
  for (const HandlerRow& row : kHandlerTable) {
    bool changes = false;
    for (const int failure : failures) {
      // Both sides of the limit are tried because the counter can turn one decision into another:
      // the exclusion list's open with 70 repeats below the limit and changes the path at it.
      for (const int counter : {0, kRetryLimit - 1, kRetryLimit, kRetryCounterCeiling}) {
        changes |= DecideOnFailure(row.Which, failure, counter) == HandlerDecision::ChangePath;
      }
    }
    EXPECT_EQ(MayChangePath(row.Which), changes) << "handler " << static_cast<int>(row.Which);
    // The loop alone would still pass if the table and MayChangePath changed together; the fixed
    // total makes such a change show up.
    pathChanging += changes ? 1 : 0;
  }
  // The exclusion list's two, the store's wait test, DOOR.SYS's open and
  // delete, the activity log's open, the day archive's open.
  EXPECT_EQ(pathChanging, 7);
  // Checked by the compiler, which also proves that MayChangePath can be used in constant
  // expressions.
  static_assert(MayChangePath(Handler::DropFileOpen) && !MayChangePath(Handler::DropFileRead));
}

TEST(ErrorHandlingTest, ALockedFileIsTriedTwoThousandFiveHundredTimes) {
  // Counting as HandleFailure does: raise first, then decide.
  int counter = 0;
  int attempts = 0;
  while (true) {
    ++attempts;
    // Raising before deciding sets the total: failures 1 to 2499 repeat and the 2500th stops,
    // giving 2500 attempts. Deciding first would allow one more.
    ++counter;
    if (DecideOnFailure(Handler::StoreWaitTest, kPermissionDenied, counter) !=
        HandlerDecision::RepeatAfterPause) {
      break;
    }
  }
  EXPECT_EQ(attempts, 2500);
}

TEST(ErrorHandlingTest, RetryingHandlersCountEveryFailure) {
  // The counter outlives a single test, so the exact values below need a known start.
  ResetRetryCounter();
  // The failure is counted although the decision is not a repeat: the counter goes from 0 to 1.
  EXPECT_EQ(HandleFailure(Handler::StoreWaitTest, FailureOf(kFileNotFound), 10000, "VISITLOG.DAT"),
            HandlerDecision::ChangePath);
  EXPECT_EQ(RetryCounter(), 1);
  // Another handler goes on with the same counter, 1 to 2, rather than starting its own.
  EXPECT_EQ(HandleFailure(Handler::UserFile, FailureOf(kPermissionDenied), 60000, "ALLUSERS.DAT"),
            HandlerDecision::RepeatAfterPause);
  EXPECT_EQ(RetryCounter(), 2);
  // This handler does not retry, so its failure leaves the counter at 2.
  EXPECT_EQ(HandleFailure(Handler::DropFileOpen, FailureOf(kFileNotFound), 10070, "DOOR.SYS"),
            HandlerDecision::ChangePath);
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

// A report takes down its line and ends the run with its kind; the console
// shows it later (console/report_screen.h), so nothing is drawn or waited
// for here.
TEST(ErrorHandlingTest, AReportEndsTheRunWithItsKindAndDrawsNothing) {
  // Kind is expected in the thrown RunEnded, Line in TheRunOutcome; the two are checked
  // separately.
  struct ReportCase {
    Handler Which;
    int Failure;
    int Location;
    const char* Name;
    ReportKind Kind;
    const char* Line;
  };
  // The cannot-access lines carry neither location nor error number, so those two values show only
  // in the error lines. DisplayFileError retries some failures, but a full disk is reported at
  // once.
  const ReportCase cases[] = {
      {Handler::ConfigurationOpen, kFileNotFound, 40000, "MAKEWILD.DAT", ReportKind::CannotAccess,
       "ERROR - cannot access MAKEWILD.DAT from within current directory"},
      {Handler::ConferenceFileOpen, kPermissionDenied, 20000, "CONFDESC.DAT",
       ReportKind::CannotAccess,
       "ERROR - cannot access CONFDESC.DAT from within current directory"},
      {Handler::DisplayFileError, kDiskFull, 50000, "GUESTS.BBS", ReportKind::ErrorLine,
       ">> Line 50000 , error 61 on accessing GUESTS.BBS <<"},
      {Handler::DropFileRead, kInputPastEnd, 30000, "DOOR.SYS", ReportKind::ErrorLine,
       ">> Line 30000 , error 62 on accessing DOOR.SYS <<"},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.Line);
    std::string out;
    ConsoleCaptureForTest(&out, false);
    // Known output written first shows that the capture works, so finding only the banner
    // afterwards means the report drew nothing.
    ConsoleWrite("banner");
    ConsoleLineEnd();
    const double slept = test_support::VirtualSecondsSlept();
    // Stays None if nothing is thrown, which matches no expected kind.
    ReportKind kind = ReportKind::None;
    try {
      static_cast<void>(HandleFailure(c.Which, FailureOf(c.Failure), c.Location, c.Name));
      ADD_FAILURE() << "the run went on";
    } catch (const RunEnded& ended) {
      kind = ended.Report;
    }
    EXPECT_EQ(kind, c.Kind);
    EXPECT_EQ(TheRunOutcome().Report, c.Line);
    // Pending output has to reach the string before it is compared.
    ConsoleFlush();
    EXPECT_EQ(out, "banner\n");
    EXPECT_EQ(test_support::VirtualSecondsSlept(), slept);
    // The capture points at a string local to this pass of the loop, so it must end before that
    // string is destroyed.
    ConsoleCaptureForTest(nullptr, false);
    // Clears the stored report so that the next case cannot pass on this one's line.
    TheRunOutcome() = RunOutcome{};
  }
}

TEST(ErrorHandlingTest, AnUnguardedFailureEndsTheRunWithItsOwnLine) {
  std::string out;
  ConsoleCaptureForTest(&out, false);
  ReportKind kind = ReportKind::None;
  try {
    // No handler or location is given: the line is built from the action, the failure number and
    // the file name.
    ReportUnguardedFailure("closing", FailureOf(kIoError), "VISITLOG.DAT");
  } catch (const RunEnded& ended) {
    kind = ended.Report;
  }
  EXPECT_EQ(kind, ReportKind::Unguarded);
  EXPECT_EQ(TheRunOutcome().Report, "ERROR 57 on closing of VISITLOG.DAT");
  EXPECT_EQ(TheRunOutcome().ReportFailure.Number, kIoError);
  ConsoleFlush();
  EXPECT_EQ(out, "");
  ConsoleCaptureForTest(nullptr, false);
  TheRunOutcome() = RunOutcome{};
}

TEST(ErrorHandlingTest, AReportTakesDownTheFailureItWasHanded) {
  FileFailure failure;
  failure.Number = kIoError;
  failure.HostPath = "/b/WC/DATA/VISITLOG.DAT";
  failure.Reason = "Input/output error";
  EXPECT_THROW(
      static_cast<void>(HandleFailure(Handler::CallerStoreError, failure, 10160, "VISITLOG.DAT")),
      RunEnded);
  // Copied before the shared outcome is cleared, so the checks below work on the copy.
  const RunOutcome outcome = TheRunOutcome();
  TheRunOutcome() = RunOutcome{};
  EXPECT_EQ(outcome.Report, ">> Line 10160 , error 57 on accessing VISITLOG.DAT <<");
  EXPECT_EQ(outcome.ReportFailure.HostPath, failure.HostPath);
  EXPECT_EQ(outcome.ReportFailure.Reason, failure.Reason);
  // The two adjacent literals join into a single string, so exactly one message is expected: the
  // report line followed by the host path and reason in parentheses.
  const std::vector<std::string> expected = {
      "visitlog: >> Line 10160 , error 57 on accessing VISITLOG.DAT << (host path "
      "/b/WC/DATA/VISITLOG.DAT: Input/output error)"};
  EXPECT_EQ(SysopMessages(outcome), expected);
}

}  // namespace
}  // namespace visitlog
