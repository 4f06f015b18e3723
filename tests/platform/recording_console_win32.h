// A recording Win32 console for the tests of what draws on the console
// device (console_device_win32.h): the door's console renderer and the
// pager's terminal. A test run under Wine has no console of its own.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/console_device_win32.h"

namespace visitlog::test_support {

// A console of cells: the sysop's buffer (`Line`) and, once opened, the
// program's screen buffer, with what each call did.
class RecordingConsole final : public Win32ConsoleDevice {
 public:
  struct Buffer {
    SHORT Width = 0;
    SHORT Height = 0;
    std::vector<CHAR_INFO> Cells;
    COORD Cursor{0, 0};
    WORD Attribute = 0x07;
    bool CursorVisible = true;
    // Blanks every cell and keeps no old text. Cursor, Attribute and CursorVisible stay as they
    // were, so OpenScreen sets the visibility itself.
    void Resize(SHORT width, SHORT height, WORD attribute) {
      Width = width;
      Height = height;
      CHAR_INFO blank{};
      blank.Char.UnicodeChar = L' ';
      blank.Attributes = attribute;
      Cells.assign(static_cast<size_t>(width) * static_cast<size_t>(height), blank);
    }
    // Cells lie row by row: at width 80, x 5 and y 2 give cell 2 * 80 + 5 = 165. The caller keeps
    // x and y inside the buffer.
    CHAR_INFO& At(int x, int y) {
      return Cells[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)];
    }
  };

  RecordingConsole(SHORT width, SHORT height, WORD attribute) {
    Line.Resize(width, height, attribute);
    Line.Attribute = attribute;
    SavedAttribute = attribute;
  }

  bool LineInfo(CONSOLE_SCREEN_BUFFER_INFO* info) override {
    *info = {};
    info->dwSize = {Line.Width, Line.Height};
    info->dwCursorPosition = Line.Cursor;
    info->wAttributes = Line.Attribute;
    info->srWindow = Window;
    return true;
  }
  void LineAttribute(WORD attribute) override { Line.Attribute = attribute; }
  bool LineWrite(std::wstring_view text) override {
    // Recorded before the refusal, so LineWrites also holds the text of refused writes, which
    // change no cell and leave the cursor in place.
    LineWrites.emplace_back(text);
    if (RefuseWrites) {
      SetLastError(ERROR_NO_DATA);  // the pipe is being closed
      return false;
    }
    for (wchar_t c : text) {
      // CR changes only the column and LF only the row: "ab\n" written from column 0 ends in
      // column 2 of the next row.
      if (c == L'\r') {
        Line.Cursor.X = 0;
      } else if (c == L'\n') {
        ++Line.Cursor.Y;
      } else {
        Line.At(Line.Cursor.X, Line.Cursor.Y) = Cell(c, Line.Attribute);
        // The cursor wraps as soon as the last column is filled, so at width 80 a text of 80
        // characters followed by CR LF leaves an empty row behind it.
        if (++Line.Cursor.X == Line.Width) {
          Line.Cursor.X = 0;
          ++Line.Cursor.Y;
        }
      }
    }
    return true;
  }
  void LineCursor(COORD position) override { Line.Cursor = position; }
  void LineFill(COORD from, DWORD count, WORD attribute) override {
    Fills.push_back({from, count, attribute});
    // The run goes on across row ends: at width 80, 20 cells from column 70 of row 1 are cells 150
    // to 169, ten in each row. It stops at the buffer's end, while Fills keeps the count as asked.
    const size_t start =
        static_cast<size_t>(from.Y) * static_cast<size_t>(Line.Width) + static_cast<size_t>(from.X);
    for (size_t at = start; at < start + count && at < Line.Cells.size(); ++at) {
      Line.Cells[at] = Cell(L' ', attribute);
    }
  }

  bool OpenScreen(COORD size) override {
    // Counts attempts, refused ones too. After a refusal ScreenActive is not set here, so a first
    // open that fails leaves Target() on Line.
    ++Opened;
    if (RefuseScreen) return false;
    Screen.Resize(size.X, size.Y, 0x07);
    Screen.CursorVisible = true;
    ScreenActive = true;
    return true;
  }
  void ScreenFill(WORD attribute) override {
    Buffer& b = Target();
    for (CHAR_INFO& cell : b.Cells) cell = Cell(L' ', attribute);
  }
  void ScreenCells(const CHAR_INFO* cells, COORD size, SMALL_RECT region) override {
    Regions.push_back(region);
    Buffer& b = Target();
    // The region includes its right and bottom edges, and `cells` starts at the region's top left
    // corner with size.X cells to a row. With Left 10, Top 5 and size.X 3, buffer cell (11, 6)
    // comes from cells[1 * 3 + 1], the fifth.
    for (int y = region.Top; y <= region.Bottom; ++y) {
      for (int x = region.Left; x <= region.Right; ++x) {
        b.At(x, y) = cells[(y - region.Top) * size.X + (x - region.Left)];
      }
    }
  }
  void ScreenCursor(COORD position) override { Target().Cursor = position; }
  void CloseScreen() override {
    // Screen keeps its cells, so ScreenRow can still read what was drawn after the close.
    ScreenActive = false;
    ++Closed;
  }
  void CursorVisible(bool visible) override {
    (ScreenActive ? Screen : Line).CursorVisible = visible;
  }
  // Puts back the attribute given to the constructor and shows the cursor, but leaves the text and
  // the cursor's position. It adds to Restored, not to Closed.
  void RestoreSaved() override {
    ++Restored;
    ScreenActive = false;
    Line.Attribute = SavedAttribute;
    Line.CursorVisible = true;
  }

  // The text of the sysop's buffer row `y`, without trailing blanks.
  std::wstring LineRow(int y) { return RowOf(Line, y); }
  std::wstring ScreenRow(int y) { return RowOf(Screen, y); }

  Buffer Line;
  Buffer Screen;
  bool ScreenActive = false;
  bool RefuseScreen = false;
  bool RefuseWrites = false;
  int Opened = 0;
  int Closed = 0;
  int Restored = 0;
  WORD SavedAttribute = 0x07;
  SMALL_RECT Window{0, 0, 79, 24};
  std::vector<std::wstring> LineWrites;
  std::vector<SMALL_RECT> Regions;
  struct Fill {
    COORD From;
    DWORD Count;
    WORD Attribute;
  };
  std::vector<Fill> Fills;

 private:
  static CHAR_INFO Cell(wchar_t c, WORD attribute) {
    CHAR_INFO cell{};
    cell.Char.UnicodeChar = c;
    cell.Attributes = attribute;
    return cell;
  }
  // The screen is drawn on the sysop's buffer when the console refused one.
  Buffer& Target() { return ScreenActive ? Screen : Line; }
  static std::wstring RowOf(Buffer& b, int y) {
    std::wstring text;
    for (int x = 0; x < b.Width; ++x) text += b.At(x, y).Char.UnicodeChar;
    // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text
    // is erased.
    text.erase(text.find_last_not_of(L' ') + 1);
    return text;
  }
};

}  // namespace visitlog::test_support
