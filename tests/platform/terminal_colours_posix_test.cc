// The colour decision from NO_COLOR, TERM and terminfo entries written by
// this test in both compiled formats.
#include "platform/terminal_colours.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "temp_tree.h"

namespace visitlog {
namespace {

void Le16(std::string* out, int value) {
  out->push_back(static_cast<char>(value & 0xff));
  out->push_back(static_cast<char>((value >> 8) & 0xff));
}

// A compiled entry named `name` with `numbers` numeric capabilities, where
// number 13 ("colors") is `colours`; odd name and boolean sizes force the pad byte.
std::string Entry(const std::string& name, bool extended, int numbers, int colours) {
  std::string names = name + "|test terminal";
  names.push_back('\0');
  const int bools = 2;
  std::string bytes;
  // The first number tells the reader which format follows: the extended one has four bytes for
  // each numeric capability, the other two.
  Le16(&bytes, extended ? 01036 : 0432);
  Le16(&bytes, static_cast<int>(names.size()));
  Le16(&bytes, bools);
  Le16(&bytes, numbers);
  // These two zeros are the count of string capabilities and the size of their table: the entry
  // ends after its numbers.
  Le16(&bytes, 0);
  Le16(&bytes, 0);
  bytes += names;
  bytes += std::string(bools, '\1');
  // The numbers must start at an even offset. For "col8" the header takes 12 bytes, the names 19
  // with their NUL and the booleans 2, which makes 33 and needs the pad; "mono2" comes to 34 and
  // needs none.
  if (bytes.size() % 2 == 1) bytes.push_back('\0');
  for (int i = 0; i < numbers; ++i) {
    // With 13 numbers the last index is 12, so `colours` is never written.
    int value = i == 13 ? colours : -1;
    Le16(&bytes, value);
    // The high half follows the low one: 16777216 is 0x01000000, written as 0x0000 and then
    // 0x0100. A missing number, -1, becomes 0xffff in both halves.
    if (extended) Le16(&bytes, value < 0 ? 0xffff : value >> 16);
  }
  return bytes;
}

class TerminalColoursTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every variable that a test here changes has to be in this list, or its value leaks into
    // later tests. An unset variable is saved as nullopt, apart from an empty one, so that
    // TearDown can unset it again.
    for (const char* name : {"TERM", "NO_COLOR", "TERMINFO", "TERMINFO_DIRS", "HOME"}) {
      const char* value = getenv(name);
      saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    // Both point into the test's tree, so that entries from the user's own home do not answer for
    // the ones written below.
    setenv("TERMINFO", tree_.Path().c_str(), 1);
    setenv("HOME", tree_.Path().c_str(), 1);
    unsetenv("TERMINFO_DIRS");
    unsetenv("NO_COLOR");
    Write("m", "mono2", Entry("mono2", false, 15, 2));
    Write("c", "col8", Entry("col8", false, 15, 8));
    Write("w", "wide", Entry("wide", true, 15, 16777216));
    Write("n", "nocolours", Entry("nocolours", false, 13, 0));  // no number 13 at all
    Write("68", "hexdir", Entry("hexdir", false, 15, 256));     // the hexadecimal directory form
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  void Write(const std::string& dir, const std::string& name, const std::string& bytes) {
    tools::MakeDirectories(tree_.Join(dir));
    tools::WriteFileBytes(tree_.Join(dir + "/" + name), bytes);
  }
  tools::TempTree tree_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// -1 means that an entry was found but gives no colour count; nullopt means that no entry was
// found, as for an empty name or one with a path in it.
TEST_F(TerminalColoursTest, ReadsColoursFromBothFormats) {
  EXPECT_EQ(TerminfoColours("mono2"), 2);
  EXPECT_EQ(TerminfoColours("col8"), 8);
  EXPECT_EQ(TerminfoColours("wide"), 16777216);
  EXPECT_EQ(TerminfoColours("nocolours"), -1);
  EXPECT_EQ(TerminfoColours("hexdir"), 256);
  EXPECT_EQ(TerminfoColours("no-such-terminal"), std::nullopt);
  EXPECT_EQ(TerminfoColours("../c/col8"), std::nullopt);
  EXPECT_EQ(TerminfoColours(""), std::nullopt);
}

TEST_F(TerminalColoursTest, ColourOnlyWhenWantedAndShown) {
  // Allowed: the user's wish and TERM's name alone (the pager's rule);
  // Shown: and TERM's terminfo entry too (the door's screen).
  struct Case {
    std::optional<std::string> Term;
    std::optional<std::string> NoColour;
    bool Allowed;
    bool Shown;
  };
  // An empty NO_COLOR counts as unset. An entry that gives 2 colours or no count turns Shown off,
  // but a terminal without any entry, "unknown-here", still shows colour.
  const Case cases[] = {
      {"col8", std::nullopt, true, true},
      {"col8", "1", false, false},
      {"col8", "", true, true},
      {"wide", std::nullopt, true, true},
      {"mono2", std::nullopt, true, false},
      {"nocolours", std::nullopt, true, false},
      {"dumb", std::nullopt, false, false},
      {"", std::nullopt, false, false},
      {std::nullopt, std::nullopt, false, false},
      {"unknown-here", std::nullopt, true, true},
  };
  for (const Case& c : cases) {
    // Each case sets or unsets both variables, since the values of the case before are still in
    // the environment.
    if (c.Term) {
      setenv("TERM", c.Term->c_str(), 1);
    } else {
      unsetenv("TERM");
    }
    if (c.NoColour) {
      setenv("NO_COLOR", c.NoColour->c_str(), 1);
    } else {
      unsetenv("NO_COLOR");
    }
    const std::string label =
        c.Term.value_or("(unset)") + " NO_COLOR=" + c.NoColour.value_or("(unset)");
    EXPECT_EQ(ColoursAllowed(), c.Allowed) << label;
    EXPECT_EQ(TerminalShowsColour(), c.Shown) << label;
  }
}

TEST_F(TerminalColoursTest, SystemEntries) {
  // SetUp pointed TERMINFO at the test's tree, which has none of these names; without it the
  // search goes on to the system's directories. TearDown puts the saved value back.
  unsetenv("TERMINFO");
  // Entries every Debian system has (ncurses-base).
  EXPECT_EQ(TerminfoColours("vt100"), -1);
  EXPECT_EQ(TerminfoColours("xterm-256color"), 256);
  EXPECT_EQ(TerminfoColours("screen"), 8);
}

}  // namespace
}  // namespace visitlog
