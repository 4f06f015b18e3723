// Whether the host knows the time zone TZ names: the C library takes a name
// it cannot find for UTC without a word, so --check asks.
#include "platform/time_zone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "temp_tree.h"

namespace visitlog {
namespace {

class TimeZonePosixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      const char* value = std::getenv(kNames[i]);
      saved_[i] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    // A zone directory of the test's own, with one zone in it.
    tools::MakeDirectories(zones_.Join("Europe"));
    tools::WriteFileBytes(zones_.Join("Europe/Berlin"), "TZif");
    setenv("TZDIR", zones_.Path().c_str(), 1);
  }
  void TearDown() override {
    for (int i = 0; i < 2; ++i) {
      if (saved_[i]) {
        setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kNames[i]);
      }
    }
    tzset();
  }

  static constexpr const char* kNames[2] = {"TZ", "TZDIR"};
  std::optional<std::string> saved_[2];
  tools::TempTree zones_;
};

TEST_F(TimeZonePosixTest, AZoneTheHostDoesNotKnowIsTold) {
  const struct {
    const char* Tz;  // nullptr: not set
    bool Known;
  } cases[] = {
      {nullptr, true},
      {"", true},
      {"Europe/Berlin", true},
      {":Europe/Berlin", true},
      {"CET-1CEST", true},
      {"EST5EDT", true},
      {"<+0530>-5:30", true},
      {"UTC", true},
      {"GMT", true},
      {"Europe/Berln", false},
      {":Europe/Berln", false},
      {"Berlin", false},
      {"CET", false},
      {"/no/such/zone", false},
  };
  for (const auto& c : cases) {
    const std::string label = c.Tz == nullptr ? "(not set)" : c.Tz;
    if (c.Tz == nullptr) {
      unsetenv("TZ");
    } else {
      setenv("TZ", c.Tz, 1);
    }
    const std::string why = UnknownTimeZone();
    EXPECT_EQ(why.empty(), c.Known) << label << ": " << why;
    if (!c.Known) {
      EXPECT_EQ(why.substr(0, 3 + label.size()), "TZ=" + label) << why;
      EXPECT_NE(why.find("the local time is taken as UTC"), std::string::npos) << why;
    }
  }
}

}  // namespace
}  // namespace visitlog
