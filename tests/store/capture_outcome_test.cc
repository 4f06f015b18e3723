// The capture's words for the sysop, in process: the line on standard
// error and the run log's piece for each way a capture ends.
#include "store/capture_outcome.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/failure.h"
#include "platform/time_zone.h"

namespace visitlog {
namespace {

// Feeds hand-built capture outcomes, a row for each ending, through CallerMessage and
// CallerSummary and compares the whole strings, so a changed word or comma fails. The message also
// depends on whether the run has reported something: a recorded caller gives an empty message by
// itself, but a note about running again once a report was made. The summary takes the outcome
// alone, so both recorded rows share one text. No store or drop file is opened; the rows stand for
// what a capture would have left behind.
TEST(CaptureOutcomeTest, EachEndingIsToldInItsOwnWords) {
  // The path and reason are set by hand so that the expected text does not depend on the host's
  // own wording for a file that is not found.
  FileFailure missing = FailureOf(kFileNotFound);
  missing.HostPath = "/b/NODE1/DOOR.SYS";
  missing.Reason = "No such file or directory";
  // Zone and advice are asked for at run time because the stale message quotes them, and they
  // differ from host to host. In the stale rows the gap is 14:31 to 14:40, nine minutes against
  // the two allowed.
  const std::string zone = TimeZoneInUse();
  const std::string advice = TimeZoneAdvice();
  const struct {
    const char* Label;
    CaptureOutcome Capture;
    bool Reported;
    std::string Message;
    std::string Summary;
  } cases[] = {
      {"recorded",
       {CallerResult::Recorded, "John Doe", "14:31", 14, 32, {}, true},
       false,
       "",
       "recorded John Doe"},
      {"recorded before a report",
       {CallerResult::Recorded, "John Doe", "14:31", 14, 32, {}, false},
       true,
       "caller John Doe was recorded before the report; a run again does not record the call "
       "twice",
       "recorded John Doe"},
      {"stale, kept",
       {CallerResult::Stale, "John Doe", "14:31", 14, 40, {}, false},
       false,
       "caller John Doe not recorded: DOOR.SYS gives the log-off time 14:31, more than 2 minutes "
       "before the host's time 14:40 in " +
           zone + "; run the door right after the call, and " + advice,
       "not recorded: John Doe stale, log-off 14:31, host 14:40"},
      {"stale, deleted",
       {CallerResult::Stale, "John Doe", "14:31", 14, 40, {}, true},
       false,
       "caller John Doe not recorded: DOOR.SYS gives the log-off time 14:31, more than 2 minutes "
       "before the host's time 14:40 in " +
           zone + "; run the door right after the call, and " + advice + "; -k deleted DOOR.SYS",
       "not recorded: John Doe stale, log-off 14:31, host 14:40"},
      {"no DOOR.SYS",
       {CallerResult::NoDropFile, "", "", 14, 32, missing, false},
       false,
       "no caller recorded: no DOOR.SYS in the current directory (host path /b/NODE1/DOOR.SYS: "
       "No such file or directory)",
       "not recorded: no DOOR.SYS"},
      {"nobody, deleted",
       {CallerResult::NoCaller, "", "", 14, 32, {}, true},
       false,
       "no caller recorded: DOOR.SYS names no caller (its user name line is empty); -k deleted "
       "DOOR.SYS",
       "not recorded: DOOR.SYS names no caller"},
      {"already recorded",
       {CallerResult::AlreadyRecorded, "John Doe", "14:31", 14, 32, {}, false},
       false,
       "caller John Doe already recorded: the store holds the same call (node, log-on, log-off "
       "14:31, name, number of calls, speed, town and error-correction mark), so nothing was "
       "added",
       "not recorded: John Doe already recorded"},
      {"not reached", {}, true, "", "not recorded"},
  };
  for (const auto& c : cases) {
    // The label goes into a failure's output, since the loop compares every row at the same two
    // lines.
    SCOPED_TRACE(c.Label);
    EXPECT_EQ(CallerMessage(c.Capture, c.Reported), c.Message);
    EXPECT_EQ(CallerSummary(c.Capture), c.Summary);
  }
}

}  // namespace
}  // namespace visitlog
