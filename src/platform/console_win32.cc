// The console on Windows: the model's changes drawn with the Win32 console
// API. The 16 PC colours are the console's own attributes; every byte is
// shown as its code page 437 glyph in UTF-16, whatever the console's code
// page, so control bytes are never commands. Screen mode draws on a screen
// buffer of its own. When standard output is not a console, the plain
// lines go out as Windows text: CR LF, the console's code page.
#include "platform/console.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/console_device_win32.h"
#include "platform/console_host.h"
#include "platform/console_win32.h"
#include "platform/cp437.h"
#include "platform/host_text.h"

namespace visitlog {

namespace {

// What the console shows, as far as the renderer knows it.
struct RendererState {
  Win32ConsoleDevice* Device = nullptr;
  std::string Out;  // plain line output, not yet written

  // Line mode: the current line as the console shows it, the column of
  // the line the console's cursor is at, and the attribute in use.
  std::vector<ScreenCell> SentLine;
  int ConsoleColumn = 1;
  WORD DefaultAttribute = 0x07;  // the sysop's own, standing for 7 on 0
  bool PenKnown = true;
  WORD Pen = 0x07;

  // Screen mode: what the screen buffer shows (when SentValid), and where
  // the 80 x 25 area starts in the buffer that shows it.
  ScreenRows Sent{};
  bool SentValid = false;
  bool OwnScreen = false;
  COORD Origin{0, 0};
};

RendererState renderer;
Win32ConsoleDevice* testDevice = nullptr;

// Set once the console was given anything the control handler must undo.
std::atomic<bool> consoleTouched{false};

// The console attribute of a PC colour pair: the same bits (blue 1, green 2,
// red 4, bright 8; the background four places up). The console cannot blink.
WORD AttributeOf(int foreground, int background) {
  return static_cast<WORD>((foreground & 15) | ((background & 15) << 4));
}

WORD LineAttributeOf(const ScreenCell& cell) {
  if (cell.Foreground == 7 && cell.Background == 0) return renderer.DefaultAttribute;
  return AttributeOf(cell.Foreground, cell.Background);
}

void UseLinePen(WORD attribute) {
  RendererState& r = renderer;
  if (r.PenKnown && r.Pen == attribute) return;
  r.Device->LineAttribute(attribute);
  r.PenKnown = true;
  r.Pen = attribute;
  consoleTouched = true;
}

// Moves the console's cursor along the current line; the line may have
// wrapped and the console scrolled, so the move is taken from where the
// cursor is now.
void MoveConsoleColumn(int column) {
  RendererState& r = renderer;
  if (r.ConsoleColumn == column) return;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!r.Device->LineInfo(&info) || info.dwSize.X <= 0) return;
  long width = info.dwSize.X;
  long at = info.dwCursorPosition.Y * width + info.dwCursorPosition.X + (column - r.ConsoleColumn);
  if (at < 0) at = 0;
  r.Device->LineCursor({static_cast<SHORT>(at % width), static_cast<SHORT>(at / width)});
  r.ConsoleColumn = column;
}

// Line mode: writes the cells of the current line that changed, a run of
// neighbouring cells in one colour at a time.
void RenderLine(const ConsoleModel& m, bool placeCursor) {
  RendererState& r = renderer;
  size_t i = 0;
  while (i < m.Line.size()) {
    if (i < r.SentLine.size() && m.Line[i] == r.SentLine[i]) {
      ++i;
      continue;
    }
    WORD attribute = LineAttributeOf(m.Line[i]);
    std::wstring run;
    size_t start = i;
    while (i < m.Line.size() && !(i < r.SentLine.size() && m.Line[i] == r.SentLine[i]) &&
           LineAttributeOf(m.Line[i]) == attribute) {
      run += static_cast<wchar_t>(Cp437Utf16(m.Line[i].Character));
      ++i;
    }
    MoveConsoleColumn(static_cast<int>(start) + 1);
    UseLinePen(attribute);
    r.Device->LineWrite(run);  // a console that went away: the run goes on
    r.ConsoleColumn += static_cast<int>(run.size());
  }
  r.SentLine = m.Line;
  if (placeCursor) MoveConsoleColumn(m.Column);
}

// Screen mode: writes the smallest rectangle holding every cell that
// differs from what the screen shows, in one call.
void RenderScreen(const ConsoleModel& m) {
  RendererState& r = renderer;
  int top = kScreenRows, bottom = -1, left = kScreenColumns, right = -1;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      if (r.SentValid && m.Cells[row][column] == r.Sent[row][column]) continue;
      if (row < top) top = row;
      bottom = row;
      if (column < left) left = column;
      if (column > right) right = column;
    }
  }
  if (bottom >= 0) {
    SHORT width = static_cast<SHORT>(right - left + 1);
    SHORT height = static_cast<SHORT>(bottom - top + 1);
    std::vector<CHAR_INFO> cells(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int row = top; row <= bottom; ++row) {
      for (int column = left; column <= right; ++column) {
        const ScreenCell& cell = m.Cells[row][column];
        size_t at = static_cast<size_t>(row - top) * static_cast<size_t>(width) +
                    static_cast<size_t>(column - left);
        CHAR_INFO& out = cells[at];
        out.Char.UnicodeChar = static_cast<wchar_t>(Cp437Utf16(cell.Character));
        out.Attributes = AttributeOf(cell.Foreground, cell.Background);
        r.Sent[row][column] = cell;
      }
    }
    SMALL_RECT region{static_cast<SHORT>(r.Origin.X + left), static_cast<SHORT>(r.Origin.Y + top),
                      static_cast<SHORT>(r.Origin.X + right),
                      static_cast<SHORT>(r.Origin.Y + bottom)};
    r.Device->ScreenCells(cells.data(), {width, height}, region);
  }
  r.SentValid = true;
  int column = m.Column <= kScreenColumns ? m.Column : kScreenColumns;
  r.Device->ScreenCursor(
      {static_cast<SHORT>(r.Origin.X + column - 1), static_cast<SHORT>(r.Origin.Y + m.Row - 1)});
}

}  // namespace

namespace console_host {

bool OutputIsConsole() {
  renderer.Device = RealConsoleDevice();
  if (renderer.Device == nullptr) return false;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (renderer.Device->LineInfo(&info)) {
    renderer.DefaultAttribute = info.wAttributes;
    renderer.Pen = info.wAttributes;
  }
  return true;
}

void Reset() {
  renderer = RendererState{};
  renderer.Device = testDevice;
  if (testDevice != nullptr) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (testDevice->LineInfo(&info)) {
      renderer.DefaultAttribute = info.wAttributes;
      renderer.Pen = info.wAttributes;
    }
  }
  consoleTouched = false;
}

void QueuePlain(std::string_view bytes) {
  renderer.Out += bytes;
}

void Render(const ConsoleModel& m) {
  if (renderer.Device == nullptr) return;
  if (m.ScreenMode) {
    RenderScreen(m);
  } else {
    RenderLine(m, /*placeCursor=*/true);
  }
}

void EndLine(const ConsoleModel& m) {
  RendererState& r = renderer;
  if (r.Device == nullptr) return;
  RenderLine(m, /*placeCursor=*/false);
  // The line end in the sysop's colours: a scroll fills the new row with
  // the attribute in use.
  UseLinePen(r.DefaultAttribute);
  // A line that filled its last row to the console's edge has moved the
  // cursor to the next row already: another line end would leave a blank row.
  CONSOLE_SCREEN_BUFFER_INFO info{};
  bool wrapped = r.ConsoleColumn > 1 && r.Device->LineInfo(&info) && info.dwSize.X > 0 &&
                 info.dwCursorPosition.X == 0 && (r.ConsoleColumn - 1) % info.dwSize.X == 0;
  if (!wrapped) r.Device->LineWrite(L"\r\n");
  r.SentLine.clear();
  r.ConsoleColumn = 1;
}

void EnterScreenMode(const ConsoleModel& m) {
  RendererState& r = renderer;
  if (r.Device == nullptr) return;
  consoleTouched = true;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  r.Device->LineInfo(&info);
  // As large as the sysop's window, so that no other text shows around the
  // 80 x 25 area, and never smaller than the area.
  SHORT windowWidth = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
  SHORT windowHeight = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
  COORD size{windowWidth > kScreenColumns ? windowWidth : static_cast<SHORT>(kScreenColumns),
             windowHeight > kScreenRows ? windowHeight : static_cast<SHORT>(kScreenRows)};
  r.OwnScreen = r.Device->OpenScreen(size);
  // Without a buffer of its own the screen is the top-left of the sysop's
  // window.
  r.Origin = r.OwnScreen ? COORD{0, 0} : COORD{info.srWindow.Left, info.srWindow.Top};
  r.Device->CursorVisible(m.CursorVisible);
}

void ClearScreen(const ConsoleModel& m) {
  RendererState& r = renderer;
  if (r.Device == nullptr) return;
  if (r.OwnScreen) r.Device->ScreenFill(AttributeOf(m.Foreground, m.Background));
  // The next flush paints every cell.
  r.SentValid = false;
}

void ShowCursor(bool visible) {
  if (renderer.Device == nullptr) return;
  renderer.Device->CursorVisible(visible);
  if (!visible) consoleTouched = true;
}

void Restore(const ConsoleModel& m) {
  RendererState& r = renderer;
  if (r.Device == nullptr) return;
  if (m.ScreenMode && r.OwnScreen) {
    r.Device->CloseScreen();
    r.OwnScreen = false;
  }
  r.Device->RestoreSaved();
  r.PenKnown = true;
  r.Pen = r.DefaultAttribute;
  // Lines written afterwards start afresh where the sysop's console stands.
  r.SentLine.clear();
  r.ConsoleColumn = 1;
  consoleTouched = false;
}

void Send(const ConsoleModel& m) {
  RendererState& r = renderer;
  if (r.Out.empty()) return;
  if (m.Sink != nullptr) {
    m.Sink->append(r.Out);
  } else {
    // A file or a pipe: Windows text (host_text.h), as the lines on
    // standard error and the run log are written.
    const std::string bytes = HostText(r.Out);
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    size_t done = 0;
    while (done < bytes.size() && out != nullptr && out != INVALID_HANDLE_VALUE) {
      DWORD written = 0;
      DWORD chunk = static_cast<DWORD>(bytes.size() - done);
      if (!WriteFile(out, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
        break;  // output that went away: the run goes on
      }
      done += written;
    }
  }
  r.Out.clear();
}

void RestoreAfterSignal() {
  if (!consoleTouched.exchange(false)) return;
  if (renderer.Device == nullptr) return;
  renderer.Device->RestoreSaved();
  renderer.Device->LineWrite(L"\r\n");
}

void RetakeAfterSignal() {
  // Windows stops no console program the way a POSIX job stop does.
}

}  // namespace console_host

void ConsoleUseDeviceForTest(Win32ConsoleDevice* device) {
  testDevice = device;
}

}  // namespace visitlog
