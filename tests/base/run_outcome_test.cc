// The run's outcome, in process: the lines for standard error and the run
// log's line, built from what the steps handed in, in their order.
#include "base/run_outcome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/failure.h"

namespace visitlog {
namespace {

// Checks how one RunOutcome is turned into text: the list of console messages, the full run log
// line and the summary part of that line. Both tests start from the same filled outcome, returned
// by value, so each can change its own copy. The caller's message appears only in the console
// messages and the caller's summary only in the log line, so mixing up the two fields fails a
// test.
RunOutcome Reported() {
  RunOutcome o;
  o.Node = 3;
  o.Report = ">> Line 10130 , error 76 on accessing TODAY.BBS <<";
  o.ReportFailure = FailureOf(kPathNotFound);
  o.ReportFailure.HostPath = "/b/DISPLAY/C0";
  o.ReportFailure.Reason = "no such directory";
  o.CallerMessage = "caller text";
  o.CallerSummary = "recorded John Doe";
  o.ExclusionListNotRead = "/b/VISITLOG.NOT: held";
  return o;
}

TEST(RunOutcomeLinesTest, TheReportTheCallerAndTheListInThatOrder) {
  const std::vector<std::string> expected = {
      "visitlog: >> Line 10130 , error 76 on accessing TODAY.BBS << (host path /b/DISPLAY/C0: "
      "no such directory)",
      "visitlog: caller text",
      "visitlog: exclusion list not read: /b/VISITLOG.NOT: held",
  };
  EXPECT_EQ(SysopMessages(Reported()), expected);
  EXPECT_TRUE(SysopMessages(RunOutcome{}).empty()) << "a complete run says nothing";
}

TEST(RunOutcomeLinesTest, TheRunLogLineCarriesTheCallersWords) {
  LocalDateTime started;
  started.Year = 2026;
  started.Month = 12;
  started.Day = 22;
  started.Hour = 14;
  started.Minute = 32;
  started.Second = 5;
  RunOutcome o = Reported();
  o.Halted = true;
  // The order differs from the console messages: caller's summary, unread list, report with its
  // host path, then the halt, joined by semicolons. Second 5 is padded to 05, and 0.25 seconds is
  // written with three decimals as 0.250.
  EXPECT_EQ(RunLogLine(o, started, 0.25),
            "2026-12-22 14:32:05 node 3 | recorded John Doe; exclusion list not read: "
            "/b/VISITLOG.NOT: held; report >> Line 10130 , error 76 on accessing TODAY.BBS << "
            "(host path /b/DISPLAY/C0: no such directory); halted by ESC | no listing | 0.250 s\n");
  o = RunOutcome{};
  o.Help = true;
  o.CallerSummary = "not recorded";
  // Help replaces the caller's summary: "not recorded" is set but must not show.
  EXPECT_EQ(OutcomeSummary(o), "help shown");
  o.Help = false;
  o.CommandLineError = 3;
  o.CommandLineErrorText = "Too many occurences of /D switch";
  // The caller's summary is still set here, so the command-line error must replace it as well.
  EXPECT_EQ(OutcomeSummary(o), "command-line error: Too many occurences of /D switch");
}

}  // namespace
}  // namespace visitlog
