// The pager's terminal on a recording Win32 console: the text in UTF-16,
// the colour sequences as the console's attributes over the colours it was
// found in, clearing and erasing as filled cells, and a console that takes
// no more as a failure with the console's reason. (The real console is
// checked in a terminal by the Wine console check.)
#include "platform/terminal.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/recording_console_win32.h"
#include "platform/terminal_win32.h"

namespace visitlog {
namespace {

using test_support::RecordingConsole;

class TerminalWin32Test : public ::testing::Test {
 protected:
  // The reader's own colours: light cyan on blue.
  static constexpr WORD kFound = 0x1b;
  void TearDown() override { TerminalUseDeviceForTest(nullptr); }
};

TEST_F(TerminalWin32Test, ColoursAreAttributesOverTheColoursFound) {
  RecordingConsole console(80, 25, kFound);
  TerminalUseDeviceForTest(&console);
  ASSERT_TRUE(OutputIsTerminal());
  struct Case {
    const char* Bytes;
    WORD Attribute;
  };
  // ANSI's colour numbers (red 1, blue 4) are the console's the other way
  // round (blue 1, red 4); bright is 8.
  const Case cases[] = {
      {"\x1b[0;93;41m", 0x4e},   // bright yellow on red
      {"\x1b[34m", 0x41},        // blue, the background kept
      {"\x1b[0m", kFound},       // the defaults: the colours found
      {"\x1b[0;7m", 0xb1},       // reverse video of the colours found
      {"\x1b[0;97;100m", 0x8f},  // bright white on dark grey
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(WriteOutputBytes(std::string(c.Bytes) + "x")) << c.Bytes;
    EXPECT_EQ(console.Line.Attribute, c.Attribute) << c.Bytes;
    EXPECT_EQ(console.Line.At(console.Line.Cursor.X - 1, 0).Attributes, c.Attribute) << c.Bytes;
  }
}

TEST_F(TerminalWin32Test, TextIsUtf16AndTheSequencesAreConsoleCalls) {
  RecordingConsole console(80, 25, 0x07);
  console.Window = {0, 10, 79, 34};  // the window shows rows 10 to 34
  console.Line.Resize(80, 50, 0x07);
  TerminalUseDeviceForTest(&console);
  console.Line.Cursor = {5, 12};
  ASSERT_FALSE(WriteOutputBytes("\x1b[0;92;44m\x1b[2J\x1b[H\u250c\u2500 J\u00f6rg\n"));
  // The window's rows cleared in the colours in use, then the top-left.
  ASSERT_EQ(console.Fills.size(), 1u);
  EXPECT_EQ(console.Fills[0].From.X, 0);
  EXPECT_EQ(console.Fills[0].From.Y, 10);
  EXPECT_EQ(console.Fills[0].Count, 80u * 25u);
  EXPECT_EQ(console.Fills[0].Attribute, 0x1a);
  EXPECT_EQ(console.LineRow(10), L"\u250c\u2500 J\u00f6rg");
  EXPECT_EQ(console.Line.Cursor.X, 0);
  EXPECT_EQ(console.Line.Cursor.Y, 11);

  // The prompt erased: back to the line's start, blanks to its end.
  ASSERT_FALSE(WriteOutputBytes("\x1b[0;7m-- more --\x1b[0m"));
  EXPECT_EQ(console.LineRow(11), L"-- more --");
  ASSERT_FALSE(WriteOutputBytes("\r\x1b[K"));
  ASSERT_EQ(console.Fills.size(), 2u);
  EXPECT_EQ(console.Fills[1].From.X, 0);
  EXPECT_EQ(console.Fills[1].From.Y, 11);
  EXPECT_EQ(console.Fills[1].Count, 80u);
  EXPECT_EQ(console.LineRow(11), L"");
  // No escape byte ever reaches the console as text.
  for (const std::wstring& write : console.LineWrites) {
    EXPECT_EQ(write.find(L'\x1b'), std::wstring::npos);
  }
}

TEST_F(TerminalWin32Test, AConsoleThatTakesNoMoreIsAFailureWithItsReason) {
  RecordingConsole console(80, 25, 0x07);
  TerminalUseDeviceForTest(&console);
  console.RefuseWrites = true;
  const FileFailure failure = WriteOutputBytes("text");
  ASSERT_TRUE(failure);
  EXPECT_NE(failure.Reason, "");
  EXPECT_EQ(failure.HostPath, "");
  // Sequences alone write no text, so nothing fails.
  EXPECT_FALSE(WriteOutputBytes("\x1b[0m\r\x1b[K"));
}

TEST_F(TerminalWin32Test, TheRowsAreTheWindowsRows) {
  RecordingConsole console(80, 300, 0x07);
  console.Window = {0, 100, 79, 139};
  TerminalUseDeviceForTest(&console);
  EXPECT_EQ(TerminalRows(), 40);
  console.Window = {0, 0, 79, 1};  // too few to page: the PC's 25
  EXPECT_EQ(TerminalRows(), 25);
}

}  // namespace
}  // namespace visitlog
