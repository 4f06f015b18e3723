// The statistics texts: pluralisation, usage, efficiency and the scope word,
// against texts written out here by hand.
#include "bulletin/statistics.h"

#include <gtest/gtest.h>

#include <string>

namespace visitlog {
namespace {

// left + blanks + right, 79 wide, built here independently.
std::string Joined(const std::string& left, const std::string& right) {
  // The subtraction is unsigned, so left and right together must not exceed 79 characters; beyond
  // that the count would wrap to a huge number. With "  1 call recorded" (17) and "Average
  // connection was 1 minute  " (33) it gives 29 blanks.
  return left + std::string(79 - left.size() - right.size(), ' ') + right;
}

// Leaving out the nodes marks node 1 as seen, so a case that doesn't care about nodes still has
// one node to measure usage against. Passing {} is the way to get totals with no node seen at all.
ListingTotals Totals(int32_t calls, int32_t minutes, std::initializer_list<int> nodes = {1}) {
  ListingTotals totals;
  totals.Calls = calls;
  totals.Minutes = minutes;
  // A node number is used directly as the index, so a case may only name nodes that NodesSeen has
  // a place for. Naming a node twice changes nothing, since it only sets the same flag again.
  for (int node : nodes) totals.NodesSeen[static_cast<size_t>(node)] = true;
  return totals;
}

TEST(JoinLeftRightTest, RightTextEndsInColumn79) {
  std::string text = JoinLeftRight("ab", "xyz");
  EXPECT_EQ(text.size(), 79u);
  EXPECT_EQ(text.substr(0, 2), "ab");
  EXPECT_EQ(text.substr(76), "xyz");
  EXPECT_EQ(JoinLeftRight("", ""), std::string(79, ' '));
}

// Under restrict the answer is 1 whatever was seen, even with no node seen. Without it, the gaps
// between 1, 3 and 250 show that flags are counted, not the highest node number.
TEST(ActiveNodesTest, CountsSeenNodesOrOneUnderRestrict) {
  EXPECT_EQ(ActiveNodes(Totals(1, 1, {1, 3, 250}), false), 3);
  EXPECT_EQ(ActiveNodes(Totals(1, 1, {}), false), 0);
  EXPECT_EQ(ActiveNodes(Totals(1, 1, {1, 3, 250}), true), 1);
  EXPECT_EQ(ActiveNodes(Totals(1, 1, {}), true), 1);
}

TEST(CallsLineTextTest, Pluralisation) {
  struct Case {
    int32_t Calls;
    int32_t Minutes;
    std::string Left;
    std::string Right;
  };
  // The average is whole minutes, rounded down: 3 / 2 gives 1 and takes the singular, 187 / 5 =
  // 37.4 gives 37. An average of 0 takes the plural.
  const Case cases[] = {
      {1, 1, "  1 call recorded", "Average connection was 1 minute  "},
      {1, 0, "  1 call recorded", "Average connection was 0 minutes  "},
      {2, 3, "  2 calls recorded", "Average connection was 1 minute  "},
      {5, 187, "  5 calls recorded", "Average connection was 37 minutes  "},
      {1234, 123400, "  1234 calls recorded", "Average connection was 100 minutes  "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CallsLineText(Totals(c.Calls, c.Minutes)), Joined(c.Left, c.Right)) << c.Calls;
  }
  // With no calls there is nothing to divide by, and the line is 79 blanks instead of a text with
  // zeros.
  EXPECT_EQ(CallsLineText(Totals(0, 0)), std::string(79, ' '));
}

TEST(UsageLineTextTest, UsageAndEfficiency) {
  struct Case {
    const char* Label;
    ListingTotals Totals;
    bool Restrict;
    int Hour;
    int Minute;
    std::string Left;
    std::string Right;
  };
  // Efficiency is minutes used against minutes since midnight times active nodes, rounded down.
  // The worked example has 187 minutes at 14:30 on two nodes: 187 / (870 * 2) = 10.7%, shown as
  // 10%. At 2:00, 200 minutes against 120 is held at 100%. The restrict case counts one node
  // although three were seen: 90 / 180 = 50%. No nodes, or no time elapsed at midnight, gives 0%.
  const Case cases[] = {
      {"worked example", Totals(5, 187, {1, 2}), false, 14, 30,
       "  Total System usage: 3 Hours 7 minutes", "System usage efficiency: 10%  "},
      {"one minute", Totals(1, 1), false, 12, 0, "  Total System usage: 1 minute",
       "System usage efficiency: 0%  "},
      {"nothing used", Totals(1, 0), false, 12, 0,
       "  Total System usage:", "System usage efficiency: 0%  "},
      {"one hour", Totals(2, 60), false, 12, 0, "  Total System usage: 1 Hour",
       "System usage efficiency: 8%  "},
      {"two hours", Totals(2, 120), false, 12, 0, "  Total System usage: 2 Hours",
       "System usage efficiency: 16%  "},
      {"hour and minute", Totals(2, 61), false, 12, 0, "  Total System usage: 1 Hour 1 minute",
       "System usage efficiency: 8%  "},
      {"more used than elapsed", Totals(3, 200), false, 2, 0,
       "  Total System usage: 3 Hours 20 minutes", "System usage efficiency: 100%  "},
      {"restrict: node, one node", Totals(3, 90, {1, 2, 3}), true, 3, 0,
       "  Total Node usage: 1 Hour 30 minutes", "Node usage efficiency: 50%  "},
      {"no node in 1 to 250", Totals(1, 30, {}), false, 12, 0, "  Total System usage: 30 minutes",
       "System usage efficiency: 0%  "},
      {"midnight, nothing used", Totals(1, 0), false, 0, 0,
       "  Total System usage:", "System usage efficiency: 0%  "},
      {"exact hundred", Totals(4, 700, {1}), false, 11, 40,
       "  Total System usage: 11 Hours 40 minutes", "System usage efficiency: 100%  "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UsageLineText(c.Totals, c.Restrict, c.Hour, c.Minute), Joined(c.Left, c.Right))
        << c.Label;
  }
  // No calls blanks the whole line, labels included. That differs from the "nothing used" case
  // above, where one call of 0 minutes keeps both labels.
  EXPECT_EQ(UsageLineText(Totals(0, 0), false, 12, 0), std::string(79, ' '));
  EXPECT_EQ(UsageLineText(Totals(0, 0), true, 12, 0), std::string(79, ' '));
}

TEST(UsageLineTextTest, HoursDoNotWrapOnAHugeTotal) {
  // 1,000,000 calls of 120 minutes: 2,000,000 hours.
  std::string text = UsageLineText(Totals(1000000, 120000000), false, 23, 59);
  // 120,000,000 minutes still fit in int32_t, but 2,000,000 hours are far beyond 16 bits, so a
  // narrower hour count would show a wrong number here. Only the usage text is checked, not the
  // efficiency.
  EXPECT_NE(text.find("usage: 2000000 Hours"), std::string::npos) << text;
}

}  // namespace
}  // namespace visitlog
