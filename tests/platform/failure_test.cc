// A failure's place as people read it after the text that names the
// failure, and failures that have only their number to say.
#include "platform/failure.h"

#include <gtest/gtest.h>

#include <string>

namespace visitlog {
namespace {

TEST(FailurePlaceTextTest, PathAndReasonAsFarAsKnown) {
  struct Case {
    std::string HostPath;
    std::string Reason;
    std::string Expected;
  };
  const Case cases[] = {
      {"/b/WC/DATA/VISITLOG.DAT", "Input/output error",
       " (host path /b/WC/DATA/VISITLOG.DAT: Input/output error)"},
      {"/b/WC/DATA/VISITLOG.DAT", "", " (host path /b/WC/DATA/VISITLOG.DAT)"},
      {"", "disk full or file too large", " (disk full or file too large)"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    FileFailure failure;
    failure.Number = kIoError;
    failure.HostPath = c.HostPath;
    failure.Reason = c.Reason;
    EXPECT_EQ(FailurePlaceText(failure), c.Expected) << c.HostPath << " / " << c.Reason;
  }
}

TEST(FailureOfTest, TheNumberInItsOwnWords) {
  const FileFailure pastEnd = FailureOf(kInputPastEnd);
  EXPECT_TRUE(pastEnd);
  EXPECT_EQ(pastEnd.Number, kInputPastEnd);
  EXPECT_EQ(pastEnd.HostPath, "");
  EXPECT_EQ(pastEnd.Reason, "the file ends before what is read");
  const FileFailure none = FailureOf(kNoFailure);
  EXPECT_FALSE(none);
  EXPECT_EQ(FailurePlaceText(none), "") << "a success has no place to tell";
}

}  // namespace
}  // namespace visitlog
