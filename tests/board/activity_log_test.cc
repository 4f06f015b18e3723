// The node's activity log: its name, and the tail read from logs written
// by the test, counted with the test's own positions.
#include "board/activity_log.h"

#include <gtest/gtest.h>

#include <string>

#include "base/file_names.h"
#include "board/board_tree.h"
#include "support/drop_file_bytes.h"

namespace visitlog {
namespace {

TEST(ActivityLogNameTest, AtLeastThreeDigitsWithoutTheSign) {
  const FileNames names = LoadFileNames();
  const std::pair<int16_t, std::string> cases[] = {
      {7, "ACTIVITY.007"},        {12, "ACTIVITY.012"}, {123, "ACTIVITY.123"},
      {1000, "ACTIVITY.1000"},    {0, "ACTIVITY.000"},  {-7, "ACTIVITY.007"},
      {-32768, "ACTIVITY.32768"},
  };
  for (const auto& [node, name] : cases) EXPECT_EQ(ActivityLogName(names, node), name) << node;
}

class ActivityLogTest : public boardtest::BoardTreeTest {};

// The tail is the 80 bytes before the last byte (positions 420 to 499,
// counted from 1, of a 500-byte log), or every byte but the last of a
// shorter log.
TEST_F(ActivityLogTest, TheTailIsTheEightyBytesBeforeTheLast) {
  const std::string message = "Off by DROPPING CARRIER.";
  struct TailCase {
    const char* Label;
    const char* Name;  // nullptr: no log
    std::string Bytes;
    std::string Tail;
  };
  const std::string log500 = test_support::ActivityLogBytes(500, "14:31 " + message + "\r\n");
  const TailCase cases[] = {
      {"500 bytes", "ACTIVITY.001", log500, log500.substr(419, 80)},
      {"missing", nullptr, "", ""},
      {"empty", "ACTIVITY.001", "", ""},
      {"one byte", "ACTIVITY.001", "x", ""},
      {"81 bytes", "ACTIVITY.001", std::string(80, 'a') + "z", std::string(80, 'a')},
      {"82 bytes", "ACTIVITY.001", "b" + std::string(80, 'a') + "z", std::string(80, 'a')},
      {"short log", "ACTIVITY.001", message + "\r\n", message + "\r"},
      {"another node's log", "ACTIVITY.002", message + "\r\n", ""},
  };
  const FileNames names = LoadFileNames();
  for (const TailCase& c : cases) {
    SCOPED_TRACE(c.Label);
    for (const char* name : {"ACTIVITY.001", "ACTIVITY.002"}) {
      std::remove((Home() + "/" + name).c_str());
    }
    if (c.Name != nullptr) WriteHome(c.Name, c.Bytes);
    EXPECT_EQ(ReadActivityLogTail(names, 1), c.Tail);
    EXPECT_EQ(Out, "");
  }
}

}  // namespace
}  // namespace visitlog
