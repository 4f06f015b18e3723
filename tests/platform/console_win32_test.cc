// The Win32 console renderer against a recording console: the PC colours as
// console attributes, glyphs in UTF-16, single cells rewritten along a line,
// the screen on a buffer of its own and the sysop's console given back.
// (A test run under Wine has no console; the real one is checked in a
// terminal by the Wine console check.)
#include "platform/console.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "base/error_handling.h"
#include "console/progress.h"
#include "console/screen.h"
#include "platform/console_win32.h"
#include "platform/keyboard.h"
#include "platform/keyboard_win32.h"
#include "platform/recording_console_win32.h"

namespace visitlog {
namespace {

using test_support::RecordingConsole;

// Puts a recording console in place of the real one and collects in plain_ whatever would go to
// standard output as bytes. Each test's console is a local of the test body and gone by the time
// TearDown runs, so the renderer's pointer to it, and the one to plain_, must be taken back there.
class ConsoleWin32Test : public ::testing::Test {
 protected:
  // The sysop's own colours: light green on black.
  static constexpr WORD kSysopColours = 0x0a;
  void Use(RecordingConsole* console) {
    ConsoleUseDeviceForTest(console);
    ConsoleCaptureForTest(&plain_, true);
  }
  void TearDown() override {
    ConsoleUseDeviceForTest(nullptr);
    ConsoleCaptureForTest(nullptr, false);
  }
  std::string plain_;
};

TEST_F(ConsoleWin32Test, LineColoursAreConsoleAttributesAndLightGreyOnBlackIsTheSysops) {
  RecordingConsole console(80, 25, kSysopColours);
  Use(&console);
  // The attribute is background * 16 + the low four bits of the foreground: 12 on 4 gives 0x4c,
  // and 31 on 0 keeps 15, so 0x0f. Only 7 on 0 departs from this: it gives the sysop's 0x0a, not
  // 0x07.
  struct Case {
    int Foreground, Background;
    WORD Attribute;
  };
  // The PC colour bits are the console's: blue 1, green 2, red 4, bright 8.
  const Case cases[] = {
      {7, 0, kSysopColours},  // the console's own default
      {12, 4, 0x4c},          // light red on red
      {15, 8, 0x8f},          // bright white on dark grey
      {1, 3, 0x31},           // blue on cyan
      {31, 0, 0x0f},          // blinking bright white: the console cannot blink
      {0, 7, 0x70},
  };
  for (const Case& c : cases) {
    ConsoleSetColours(c.Foreground, c.Background);
    ConsoleWrite("x");
  }
  ConsoleFlush();
  // No line end came between the writes, so case i stands in column i of row 0.
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(console.Line.At(static_cast<int>(i), 0).Attributes, cases[i].Attribute) << i;
  }
  // The last case left 0x70 as the current colour; the line end must not carry it over to the next
  // row.
  ConsoleLineEnd();
  ConsoleFlush();
  EXPECT_EQ(console.Line.Attribute, kSysopColours) << "the line end in the sysop's colours";
  EXPECT_EQ(console.Line.Cursor.X, 0);
  EXPECT_EQ(console.Line.Cursor.Y, 1);
  EXPECT_EQ(plain_, "") << "nothing goes to standard output as bytes";
}

TEST_F(ConsoleWin32Test, EveryByteIsItsGlyphAndNoControlCodeReachesTheConsole) {
  RecordingConsole console(80, 25, 0x07);
  Use(&console);
  // Glyphs of the PC character set, this test's own table.
  const std::pair<char, wchar_t> glyphs[] = {
      {'\x00', L' '},      {'\x07', L'\u2022'}, {'\x08', L'\u25d8'}, {'\x0a', L'\u25d9'},
      {'\x0d', L'\u266a'}, {'\x1b', L'\u2190'}, {'\x7f', L'\u2302'}, {'\xb0', L'\u2591'},
      {'\xdb', L'\u2588'}, {'\xe0', L'\u03b1'},
  };
  // Added byte by byte because the table begins with a zero byte, at which a plain C string would
  // end. 0x0a and 0x0d are in it too, and must show as glyphs without moving the row.
  std::string text;
  for (auto [byte, glyph] : glyphs) text += byte;
  ConsoleWrite(text);
  ConsoleFlush();
  for (size_t i = 0; i < std::size(glyphs); ++i) {
    EXPECT_EQ(console.Line.At(static_cast<int>(i), 0).Char.UnicodeChar, glyphs[i].second) << i;
  }
  // The cells alone would not show how they were filled, so the text sent to the console is
  // checked as well.
  for (const std::wstring& write : console.LineWrites) {
    for (wchar_t c : write) EXPECT_GE(c, L' ') << "control code " << int(c);
  }
  // The same on the screen.
  ConsoleClearScreen();
  // Rows and columns count from 1 here and from 0 in the recorded cells: row 3, column 5 is At(4,
  // 2).
  ConsoleMoveTo(3, 5);
  ConsoleWrite(text);
  ConsoleFlush();
  for (size_t i = 0; i < std::size(glyphs); ++i) {
    EXPECT_EQ(console.Screen.At(4 + static_cast<int>(i), 2).Char.UnicodeChar, glyphs[i].second)
        << i;
  }
}

TEST_F(ConsoleWin32Test, MovingBackAlongTheLineRewritesOneCell) {
  // A narrow console, so that the line has wrapped once.
  RecordingConsole console(20, 25, 0x07);
  Use(&console);
  ConsoleWrite("banner");
  ConsoleLineEnd();
  const std::string quiet = "Quiet Mode -- wait! ( )";  // 23 cells: wraps at 20
  ConsoleWrite(quiet);
  ConsoleFlush();
  EXPECT_EQ(console.LineRow(1), L"Quiet Mode -- wait!");
  EXPECT_EQ(console.LineRow(2), L"( )");
  for (const char* step : {"|", "/", "*"}) {
    // Forgets the earlier writes, so that the count below is of this step's alone.
    console.LineWrites.clear();
    // The position is in the unwrapped line: row 2, column 22 is the cell at index 21, which a
    // console 20 wide shows at column 1 of its row 2, between the brackets.
    ConsoleMoveTo(2, 22);
    ConsoleWrite(step);
    ConsoleFlush();
    ASSERT_EQ(console.LineWrites.size(), 1u) << step;
    EXPECT_EQ(console.LineWrites[0], std::wstring(1, static_cast<wchar_t>(step[0])));
    EXPECT_EQ(console.LineRow(2), L"(" + std::wstring(1, static_cast<wchar_t>(step[0])) + L")");
    // The cursor rests after the cell written, as the model has it.
    EXPECT_EQ(console.Line.Cursor.X, 2);
    EXPECT_EQ(console.Line.Cursor.Y, 2);
  }
  EXPECT_EQ(console.LineRow(0), L"banner");
}

TEST_F(ConsoleWin32Test, ALineAsWideAsTheConsoleLeavesNoBlankRow) {
  RecordingConsole console(20, 25, 0x07);
  Use(&console);
  // The 20 and 40 characters fill their rows exactly, so the line end after them must not add
  // another row; the 19 stop one short and need it to move down. That makes 1 + 1 + 2 + 1 rows,
  // with the cursor on row 5.
  ConsoleWrite(std::string(20, 'a'));
  ConsoleLineEnd();
  ConsoleWrite(std::string(19, 'b'));
  ConsoleLineEnd();
  ConsoleWrite(std::string(40, 'c'));
  ConsoleLineEnd();
  ConsoleWrite("d");
  ConsoleLineEnd();
  ConsoleFlush();
  const std::wstring rows[] = {std::wstring(20, L'a'), std::wstring(19, L'b'),
                               std::wstring(20, L'c'), std::wstring(20, L'c'), L"d"};
  for (int y = 0; y < 5; ++y) EXPECT_EQ(console.LineRow(y), rows[y]) << y;
  EXPECT_EQ(console.Line.Cursor.Y, 5);
  EXPECT_EQ(console.Line.Cursor.X, 0);
}

TEST_F(ConsoleWin32Test, TheScreenIsABufferOfItsOwnAndTheSysopsConsoleComesBack) {
  RecordingConsole console(100, 40, kSysopColours);
  console.Window = {0, 10, 99, 39};  // 100 x 30, scrolled down
  Use(&console);
  ConsoleWrite("banner");
  ConsoleLineEnd();
  ConsoleShowCursor(false);
  ConsoleSetColours(7, 1);
  ConsoleClearScreen();
  ConsoleSetColours(31, 4);
  // Column 79 takes the A and column 80 the B, the last cell of the 80 x 25 area. The cursor must
  // then stay at index 79, although this buffer is 100 wide and has room for it to go on.
  ConsoleMoveTo(25, 79);
  ConsoleWrite("AB");
  ConsoleFlush();
  EXPECT_EQ(console.Opened, 1);
  ASSERT_TRUE(console.ScreenActive);
  // As large as the window, never smaller than 80 x 25.
  EXPECT_EQ(console.Screen.Width, 100);
  EXPECT_EQ(console.Screen.Height, 30);
  EXPECT_FALSE(console.Screen.CursorVisible);
  EXPECT_EQ(console.Screen.At(78, 24).Char.UnicodeChar, L'A');
  EXPECT_EQ(console.Screen.At(79, 24).Attributes, 0x4f);
  EXPECT_EQ(console.Screen.At(0, 0).Attributes, 0x17) << "cleared in light grey on blue";
  // Column 99 of row 29 lies outside 80 x 25; the clear has to fill the whole buffer, or the rest
  // of the window would keep another colour.
  EXPECT_EQ(console.Screen.At(99, 29).Attributes, 0x17) << "beyond the area too";
  EXPECT_EQ(console.Screen.Cursor.X, 79) << "the cursor stays on column 80";
  EXPECT_EQ(console.Screen.Cursor.Y, 24);
  EXPECT_EQ(console.LineRow(0), L"banner") << "the sysop's console is left alone";

  // Finishing also undoes the hidden cursor and the colours set above, which were asked for before
  // the screen was opened or while it was up.
  ConsoleFinish();
  EXPECT_FALSE(console.ScreenActive);
  EXPECT_EQ(console.Closed, 1);
  EXPECT_EQ(console.Line.Attribute, kSysopColours);
  EXPECT_TRUE(console.Line.CursorVisible);
  EXPECT_EQ(console.LineRow(0), L"banner");
}

TEST_F(ConsoleWin32Test, AFlushSendsTheSmallestRectangleOfChangedCells) {
  RecordingConsole console(80, 25, 0x07);
  Use(&console);
  ConsoleClearScreen();
  ConsoleFlush();
  // Clearing touches every cell, so the first flush sends the full 80 x 25, with inclusive edges 0
  // to 79 and 0 to 24.
  ASSERT_EQ(console.Regions.size(), 1u);
  EXPECT_EQ(console.Regions[0].Left, 0);
  EXPECT_EQ(console.Regions[0].Top, 0);
  EXPECT_EQ(console.Regions[0].Right, 79);
  EXPECT_EQ(console.Regions[0].Bottom, 24);
  ConsoleMoveTo(10, 22);
  ConsoleWrite("\xdb\xdb");
  ConsoleMoveTo(12, 37);
  ConsoleWrite("X");
  ConsoleFlush();
  // The two blocks stand at columns 21 and 22 of row 9 and the X at column 36 of row 11. One
  // rectangle around both runs from 21 to 36 and from 9 to 11, unchanged cells between them
  // included.
  ASSERT_EQ(console.Regions.size(), 2u);
  EXPECT_EQ(console.Regions[1].Left, 21);
  EXPECT_EQ(console.Regions[1].Top, 9);
  EXPECT_EQ(console.Regions[1].Right, 36);
  EXPECT_EQ(console.Regions[1].Bottom, 11);
  ConsoleFlush();
  EXPECT_EQ(console.Regions.size(), 2u) << "nothing changed, nothing sent";
}

TEST_F(ConsoleWin32Test, WithoutABufferOfItsOwnTheScreenIsTheWindowsTopLeft) {
  RecordingConsole console(80, 50, 0x07);
  console.RefuseScreen = true;
  console.Window = {0, 20, 79, 44};
  Use(&console);
  ConsoleClearScreen();
  ConsoleWrite("top");
  ConsoleFlush();
  // The window shows rows 20 to 44 of the sysop's buffer, so the screen's first row is row 20
  // there, and the cursor follows by the same offset.
  EXPECT_EQ(console.LineRow(20), L"top");
  EXPECT_EQ(console.Line.Cursor.Y, 20);
  EXPECT_EQ(console.Line.Cursor.X, 3);
  ConsoleFinish();
  // No buffer was opened, so there is none to close, but the console's state still has to be given
  // back.
  EXPECT_EQ(console.Closed, 0);
  EXPECT_EQ(console.Restored, 1);
}

TEST_F(ConsoleWin32Test, TheControlHandlersRestoreGivesTheConsoleBackOnce) {
  RecordingConsole console(80, 25, kSysopColours);
  Use(&console);
  // Called three times: before any change it must leave the console alone, after the screen is up
  // it restores, and once more it must do nothing, so Restored goes 0, 1, 1.
  ConsoleRestoreAfterSignal();
  EXPECT_EQ(console.Restored, 0) << "nothing was changed yet";
  ConsoleShowCursor(false);
  ConsoleClearScreen();
  ConsoleFlush();
  ASSERT_TRUE(console.ScreenActive);
  ConsoleRestoreAfterSignal();
  EXPECT_FALSE(console.ScreenActive);
  EXPECT_EQ(console.Restored, 1);
  EXPECT_TRUE(console.Line.CursorVisible);
  EXPECT_EQ(console.Line.Attribute, kSysopColours);
  ASSERT_FALSE(console.LineWrites.empty());
  // The line end goes out last, to the sysop's console, so that what follows starts on a fresh
  // line.
  EXPECT_EQ(console.LineWrites.back(), L"\r\n");
  ConsoleRestoreAfterSignal();
  EXPECT_EQ(console.Restored, 1);
}

TEST_F(ConsoleWin32Test, TheHaltMessageStaysOnTheSysopsConsoleAfterTheScreen) {
  RecordingConsole console(80, 25, kSysopColours);
  Use(&console);
  SetQuietMode(false);
  UsePalette(ColourPalette());
  ConsoleWrite("banner");
  ConsoleLineEnd();
  DrawOpeningScreen(22, "Callers", 1);
  ConsoleFlush();
  // The ESC is queued for AbortCheck to find, which ends the run by throwing RunEnded. The
  // exception stops in this test, so the closing calls are made by hand below.
  KeyboardFeedForTest("\x1b");
  EXPECT_THROW(AbortCheck(), RunEnded);
  ConsoleFinish();
  KeyboardRestore();
  EXPECT_FALSE(console.ScreenActive);
  EXPECT_EQ(console.LineRow(0), L"banner");
  // Row 1 is where the banner's line end left the cursor; the message goes there in the sysop's
  // own colours, and its line end leaves the cursor on row 2.
  EXPECT_EQ(console.LineRow(1), L"Execution halted...");
  EXPECT_EQ(console.Line.At(0, 1).Attributes, kSysopColours);
  EXPECT_EQ(console.Line.Cursor.Y, 2);
  EXPECT_TRUE(console.Line.CursorVisible);
}

// A press gives its character, or kExtendedKey for keys such as F1 that have none; ESC is known by
// its key code even without a character. Letting a key go, or pressing shift or caps lock alone,
// gives no key.
TEST(KeyEventTest, KeyPressesAsTheBytesTheKeyDecodingTakes) {
  struct Case {
    const char* Name;
    bool Down;
    WORD VirtualKey;
    wchar_t Character;
    bool IsKey;
    char Byte;
  };
  const Case cases[] = {
      {"ESC", true, VK_ESCAPE, 27, true, 27},
      {"ESC without its character", true, VK_ESCAPE, 0, true, 27},
      {"ESC let go", false, VK_ESCAPE, 27, false, 0},
      {"a", true, 'A', L'a', true, 'a'},
      {"cursor up", true, VK_UP, 0, true, static_cast<char>(kExtendedKey)},
      {"F1", true, VK_F1, 0, true, static_cast<char>(kExtendedKey)},
      {"shift alone", true, VK_SHIFT, 0, false, 0},
      {"caps lock", true, VK_CAPITAL, 0, false, 0},
      {"e acute", true, 'E', L'\u00e9', true, '?'},
      {"enter", true, VK_RETURN, L'\r', true, '\r'},
  };
  for (const Case& c : cases) {
    KEY_EVENT_RECORD key{};
    key.bKeyDown = c.Down;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = c.VirtualKey;
    key.uChar.UnicodeChar = c.Character;
    // Set anew for each case, so that a byte left by the one before cannot pass for this one's.
    char byte = 0;
    EXPECT_EQ(KeyEventByte(key, &byte), c.IsKey) << c.Name;
    // The byte is compared only when a key was reported; what it holds otherwise is left open.
    if (c.IsKey) {
      EXPECT_EQ(byte, c.Byte) << c.Name;
    }
  }
}

}  // namespace
}  // namespace visitlog
