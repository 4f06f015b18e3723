// Keys as the terminal sends them: a lone ESC is the ESC key, the escape
// sequences of cursor and function keys are one other key each.
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace visitlog {
namespace {

TEST(KeyboardTest, EscapeSequencesAreNotEsc) {
  struct Case {
    std::string Bytes;
    std::vector<int> Keys;
  };
  const Case cases[] = {
      {"\x1b", {27}},
      {"\x1b\x1b", {27, 27}},
      {"\x1b[A", {kExtendedKey}},     // cursor up
      {"\x1bOP", {kExtendedKey}},     // F1
      {"\x1b[15~", {kExtendedKey}},   // F5
      {"\x1b[1;5C", {kExtendedKey}},  // ctrl + cursor right
      {"x\x1b[Ay\x1b", {'x', kExtendedKey, 'y', 27}},
      {"\x1bx", {27, 'x'}},  // ESC then a letter: ESC is taken
      {"", {}},
  };
  for (const Case& c : cases) {
    KeyboardRestore();
    KeyboardFeedForTest(c.Bytes);
    std::vector<int> keys;
    int key = -1;
    while (TakeWaitingKey(&key)) keys.push_back(key);
    EXPECT_EQ(keys, c.Keys) << ::testing::PrintToString(c.Bytes);
  }
  KeyboardRestore();
}

TEST(KeyboardTest, WaitForKeyTakesWhatCameAndEndsWithoutAKeyboard) {
  KeyboardRestore();
  KeyboardFeedForTest("q\x1b[B\x03");
  int key = -1;
  ASSERT_TRUE(WaitForKey(&key));
  EXPECT_EQ(key, 'q');
  ASSERT_TRUE(WaitForKey(&key));
  EXPECT_EQ(key, kExtendedKey);
  ASSERT_TRUE(WaitForKey(&key));
  EXPECT_EQ(key, kControlCKey);
  // Nothing more will come: no keyboard was taken, so there is no wait.
  EXPECT_FALSE(WaitForKey(&key));
  KeyboardRestore();
}

}  // namespace
}  // namespace visitlog
