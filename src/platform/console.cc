// The console's model, the same on every host: the current line in line
// mode, the 80 x 25 cells in screen mode, the cursor and the colours. The
// host's renderer (console_host.h) turns changes into output.
#include "platform/console.h"

#include <string>
#include <vector>

#include "platform/console_host.h"
#include "platform/cp437.h"

namespace visitlog {

namespace {

struct ConsoleState {
  bool Initialised = false;
  ConsoleModel Model;
  std::vector<std::string> KeptLines;  // for the normal screen, once the full screen is left
};

ConsoleState& State() {
  static ConsoleState state;
  return state;
}

// Standard output is examined on first use only. ConsoleCaptureForTest also comes through here
// before it sets its own values, so this step cannot overwrite them later.
ConsoleModel& Model() {
  ConsoleState& state = State();
  if (!state.Initialised) {
    state.Initialised = true;
    state.Model.Terminal = console_host::OutputIsConsole();
  }
  return state.Model;
}

// The casts lose nothing, because ConsoleSetColours has already cut the colours to 0 to 31 and 0
// to 15.
ScreenCell CurrentCell(const ConsoleModel& m, char c) {
  return {static_cast<uint8_t>(c), static_cast<uint8_t>(m.Foreground),
          static_cast<uint8_t>(m.Background)};
}

std::string LineText(const ConsoleModel& m) {
  std::string text;
  for (const ScreenCell& cell : m.Line) text += Cp437Glyph(cell.Character);
  return text;
}

// The top row is lost, and the new bottom row is blank in the current colours.
void ScrollScreenUp(ConsoleModel& m) {
  for (int r = 1; r < kScreenRows; ++r) m.Cells[r - 1] = m.Cells[r];
  for (ScreenCell& cell : m.Cells[kScreenRows - 1]) cell = CurrentCell(m, ' ');
}

}  // namespace

void ConsoleSetColours(int foreground, int background) {
  ConsoleModel& m = Model();
  // The mask keeps the blink values 16 to 31; 33 would become 1.
  m.Foreground = foreground & 31;
  m.Background = background & 15;
}

void ConsoleWrite(std::string_view text) {
  ConsoleModel& m = Model();
  if (m.ScreenMode) {
    for (char c : text) {
      // The wrap waits for the next character: after column 80 the cursor rests at 81, so text
      // ending there does not move down.
      if (m.Column > kScreenColumns) {
        // The rest of the text is dropped and the cursor stays past the last column.
        if (m.Row >= kScreenRows) return;  // never scrolls
        ++m.Row;
        m.Column = 1;
      }
      if (m.Row >= 1 && m.Column >= 1) m.Cells[m.Row - 1][m.Column - 1] = CurrentCell(m, c);
      ++m.Column;
    }
    return;
  }
  for (char c : text) {
    size_t at = static_cast<size_t>(m.Column - 1);
    // Cells skipped between the old end and the cursor become default ones: blanks in colour 7 on
    // 0.
    if (m.Line.size() <= at) m.Line.resize(at + 1);
    m.Line[at] = CurrentCell(m, c);
    ++m.Column;
  }
}

void ConsoleLineEnd() {
  ConsoleModel& m = Model();
  if (m.ScreenMode) {
    m.Column = 1;
    if (m.Row < kScreenRows) {
      ++m.Row;
    } else {
      ScrollScreenUp(m);
    }
    return;
  }
  if (m.Terminal) {
    console_host::EndLine(m);
  } else {
    // Without a terminal the line goes out once, here, after any moves back along it have changed
    // its cells.
    console_host::QueuePlain(LineText(m) + "\n");
  }
  m.Line.clear();
  m.Column = 1;
  // In line mode the row is only a count that stops at 25; no cell depends on it.
  if (m.Row < kScreenRows) ++m.Row;
}

void ConsoleClearScreen() {
  ConsoleModel& m = Model();
  if (!m.Terminal) return;
  // The screen is entered once; a later clear only blanks it and brings the cursor home.
  if (!m.ScreenMode) {
    console_host::Render(m);  // the line as it stands stays above the screen
    m.ScreenMode = true;
    console_host::EnterScreenMode(m);
  }
  console_host::ClearScreen(m);
  for (auto& row : m.Cells) {
    for (ScreenCell& cell : row) cell = CurrentCell(m, ' ');
  }
  m.Row = 1;
  m.Column = 1;
}

void ConsoleMoveTo(int row, int column) {
  ConsoleModel& m = Model();
  if (column < 1) column = 1;
  if (m.ScreenMode) {
    m.Row = row < 1 ? 1 : (row > kScreenRows ? kScreenRows : row);
    // Column 81 is allowed because it is where a full row leaves the cursor; the next character
    // written there wraps.
    m.Column = column > kScreenColumns + 1 ? kScreenColumns + 1 : column;
    return;
  }
  // Line mode: the cells up to the new column exist (blanks where nothing was written).
  if (m.Line.size() < static_cast<size_t>(column - 1)) {
    m.Line.resize(static_cast<size_t>(column - 1));
  }
  m.Column = column;
}

int ConsoleCursorRow() {
  return Model().Row;
}
int ConsoleCursorColumn() {
  return Model().Column;
}

void ConsoleShowCursor(bool visible) {
  ConsoleModel& m = Model();
  // Remembered even without a terminal, where nothing is sent.
  m.CursorVisible = visible;
  if (!m.Terminal) return;
  console_host::ShowCursor(visible);
}

void ConsoleFlush() {
  ConsoleModel& m = Model();
  if (m.Terminal) console_host::Render(m);
  // Sent in both cases, since plain lines are queued when there is no terminal.
  console_host::Send(m);
}

void ConsoleKeepLine(std::string_view text) {
  const ConsoleModel& m = Model();
  // In line mode nothing is kept: lines written there are on the normal screen already.
  if (m.Terminal && m.ScreenMode) State().KeptLines.emplace_back(text);
}

// Brings out the last changes, restores the terminal, then replays the kept lines. The replay has
// to follow the return to line mode, or ConsoleWrite would put the lines into screen cells.
void ConsoleFinish() {
  ConsoleModel& m = Model();
  if (m.Terminal) {
    console_host::Render(m);
    const bool leftScreen = m.ScreenMode;
    console_host::Restore(m);
    m.CursorVisible = true;
    if (leftScreen) {
      // Back on the normal screen, in line mode, below what it showed before.
      m.ScreenMode = false;
      m.Foreground = 7;
      m.Background = 0;
      m.Line.clear();
      m.Column = 1;
      std::vector<std::string> kept;
      // The swap empties the stored list, so a second finish does not write the lines again.
      kept.swap(State().KeptLines);
      for (const std::string& line : kept) {
        ConsoleWrite(line);
        ConsoleLineEnd();
      }
    }
  } else if (!m.Line.empty()) {
    // The open line goes out without a line end; clearing it keeps a second finish from repeating
    // it.
    console_host::QueuePlain(LineText(m));
    m.Line.clear();
  }
  console_host::Send(m);
}

void ConsoleRestoreAfterSignal() {
  console_host::RestoreAfterSignal();
}

void ConsoleRetakeAfterSignal() {
  console_host::RetakeAfterSignal();
}

bool ConsoleIsTerminal() {
  return Model().Terminal;
}
bool ConsoleInScreenMode() {
  return Model().ScreenMode;
}

// Row and column count from 1 and are not checked, so the caller must stay within 25 by 80.
const ScreenCell& ConsoleCell(int row, int column) {
  return Model().Cells[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
}

void ConsoleCaptureForTest(std::string* sink, bool terminal) {
  ConsoleModel& m = Model();
  m = ConsoleModel{};
  m.Terminal = terminal;
  m.Sink = sink;
  console_host::Reset();
}

}  // namespace visitlog
