#include "platform/console.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <vector>

#include "platform/cp437.h"

namespace visitlog {

namespace {

using ScreenRows = std::array<std::array<ScreenCell, kScreenColumns>, kScreenRows>;

struct ConsoleState {
  bool Initialised = false;
  bool Terminal = false;
  std::string* Sink = nullptr;  // tests only
  bool ScreenMode = false;
  bool CursorVisible = true;
  int Foreground = 7;
  int Background = 0;
  int Row = 1;
  int Column = 1;
  std::string Out;  // bytes ready for the terminal

  // Line mode: the current line as it stands, and as the terminal shows it.
  std::vector<ScreenCell> Line;
  std::vector<ScreenCell> SentLine;
  int TerminalColumn = 1;

  // Screen mode: the model, and what the terminal shows (when SentValid).
  ScreenRows Cells{};
  ScreenRows Sent{};
  bool SentValid = false;
  int TerminalRow = 0;  // 0: not known
  int TerminalCell = 0;

  // The terminal's colours: in line mode the terminal's own default stands
  // for 7 on 0; in screen mode every colour is sent explicitly.
  bool PenKnown = true;
  int PenForeground = 7;
  int PenBackground = 0;
  bool AutowrapOff = false;
};

// Set once the terminal was given anything a signal handler must undo.
volatile sig_atomic_t terminalTouched = 0;

ConsoleState& State() {
  static ConsoleState state;
  if (!state.Initialised) {
    state.Initialised = true;
    state.Terminal = isatty(STDOUT_FILENO) == 1;
  }
  return state;
}

// ANSI colour numbers of the PC colours 0 to 7 (PC blue is ANSI blue 4, and so on).
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string ColourSequence(int foreground, int background) {
  int fg = foreground & 15;
  int bg = background & 15;
  std::string seq = "\x1b[0";
  if (foreground >= 16) seq += ";5";
  seq += ";" + std::to_string((fg >= 8 ? 90 : 30) + kAnsiOfPc[fg & 7]);
  seq += ";" + std::to_string((bg >= 8 ? 100 : 40) + kAnsiOfPc[bg & 7]);
  return seq + "m";
}

void UsePen(ConsoleState& s, int foreground, int background) {
  if (s.PenKnown && s.PenForeground == foreground && s.PenBackground == background) return;
  if (!s.ScreenMode && foreground == 7 && background == 0) {
    s.Out += "\x1b[0m";
  } else {
    s.Out += ColourSequence(foreground, background);
    terminalTouched = 1;
  }
  s.PenKnown = true;
  s.PenForeground = foreground;
  s.PenBackground = background;
}

ScreenCell CurrentCell(const ConsoleState& s, char c) {
  return {static_cast<uint8_t>(c), static_cast<uint8_t>(s.Foreground),
          static_cast<uint8_t>(s.Background)};
}

void MoveTerminalColumn(ConsoleState& s, int column) {
  if (s.TerminalColumn == column) return;
  s.Out += "\x1b[" + std::to_string(column) + "G";
  s.TerminalColumn = column;
}

// Line mode on a terminal: sends the cells of the current line that changed.
void RenderLine(ConsoleState& s, bool placeCursor = true) {
  for (size_t i = 0; i < s.Line.size(); ++i) {
    if (i < s.SentLine.size() && s.Line[i] == s.SentLine[i]) continue;
    MoveTerminalColumn(s, static_cast<int>(i) + 1);
    UsePen(s, s.Line[i].Foreground, s.Line[i].Background);
    s.Out += Cp437Glyph(s.Line[i].Character);
    ++s.TerminalColumn;
  }
  s.SentLine = s.Line;
  if (placeCursor) MoveTerminalColumn(s, s.Column);
}

void MoveTerminalCursor(ConsoleState& s, int row, int column) {
  if (s.TerminalRow == row && s.TerminalCell == column) return;
  s.Out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  s.TerminalRow = row;
  s.TerminalCell = column;
}

// Screen mode: sends the cells that differ from what the terminal shows.
void RenderScreen(ConsoleState& s) {
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      const ScreenCell& cell = s.Cells[r][c];
      if (s.SentValid && cell == s.Sent[r][c]) continue;
      MoveTerminalCursor(s, r + 1, c + 1);
      UsePen(s, cell.Foreground, cell.Background);
      s.Out += Cp437Glyph(cell.Character);
      s.Sent[r][c] = cell;
      // With autowrap off the cursor stays on column 80: take it as unknown.
      s.TerminalCell = c + 1 < kScreenColumns ? c + 2 : 0;
    }
  }
  s.SentValid = true;
  MoveTerminalCursor(s, s.Row, s.Column <= kScreenColumns ? s.Column : kScreenColumns);
}

void WriteOut(ConsoleState& s) {
  if (s.Out.empty()) return;
  if (s.Sink != nullptr) {
    s.Sink->append(s.Out);
  } else {
    size_t done = 0;
    while (done < s.Out.size()) {
      ssize_t n = write(STDOUT_FILENO, s.Out.data() + done, s.Out.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // a console that went away: the run goes on
      done += static_cast<size_t>(n);
    }
  }
  s.Out.clear();
}

std::string LineText(const ConsoleState& s) {
  std::string text;
  for (const ScreenCell& cell : s.Line) text += Cp437Glyph(cell.Character);
  return text;
}

void ScrollScreenUp(ConsoleState& s) {
  for (int r = 1; r < kScreenRows; ++r) s.Cells[r - 1] = s.Cells[r];
  for (ScreenCell& cell : s.Cells[kScreenRows - 1]) cell = CurrentCell(s, ' ');
}

}  // namespace

void ConsoleSetColours(int foreground, int background) {
  ConsoleState& s = State();
  s.Foreground = foreground & 31;
  s.Background = background & 15;
}

void ConsoleWrite(std::string_view text) {
  ConsoleState& s = State();
  if (s.ScreenMode) {
    for (char c : text) {
      if (s.Column > kScreenColumns) {
        if (s.Row >= kScreenRows) return;  // never scrolls
        ++s.Row;
        s.Column = 1;
      }
      if (s.Row >= 1 && s.Column >= 1) s.Cells[s.Row - 1][s.Column - 1] = CurrentCell(s, c);
      ++s.Column;
    }
    return;
  }
  for (char c : text) {
    size_t at = static_cast<size_t>(s.Column - 1);
    if (s.Line.size() <= at) s.Line.resize(at + 1);
    s.Line[at] = CurrentCell(s, c);
    ++s.Column;
  }
}

void ConsoleLineEnd() {
  ConsoleState& s = State();
  if (s.ScreenMode) {
    s.Column = 1;
    if (s.Row < kScreenRows) {
      ++s.Row;
    } else {
      ScrollScreenUp(s);
    }
    return;
  }
  if (s.Terminal) {
    RenderLine(s, /*placeCursor=*/false);  // "\r\n" places it
    s.Out += "\r\n";
  } else {
    s.Out += LineText(s) + "\n";
  }
  s.Line.clear();
  s.SentLine.clear();
  s.TerminalColumn = 1;
  s.Column = 1;
  if (s.Row < kScreenRows) ++s.Row;
}

void ConsoleClearScreen() {
  ConsoleState& s = State();
  if (!s.Terminal) return;
  if (!s.ScreenMode) {
    RenderLine(s);
    s.ScreenMode = true;
    s.PenKnown = false;
    s.Out += "\x1b[?7l";
    s.AutowrapOff = true;
    terminalTouched = 1;
  }
  UsePen(s, s.Foreground, s.Background);
  s.Out += "\x1b[2J";
  for (auto& row : s.Cells) {
    for (ScreenCell& cell : row) cell = CurrentCell(s, ' ');
  }
  // Terminals differ in how they clear (the background colour or their
  // own): the next flush paints every cell.
  s.SentValid = false;
  s.TerminalRow = 0;
  s.TerminalCell = 0;
  s.Row = 1;
  s.Column = 1;
}

void ConsoleMoveTo(int row, int column) {
  ConsoleState& s = State();
  if (column < 1) column = 1;
  if (s.ScreenMode) {
    s.Row = row < 1 ? 1 : (row > kScreenRows ? kScreenRows : row);
    s.Column = column > kScreenColumns + 1 ? kScreenColumns + 1 : column;
    return;
  }
  // Line mode: the cells up to the new column exist (blanks where nothing was written).
  if (s.Line.size() < static_cast<size_t>(column - 1)) {
    s.Line.resize(static_cast<size_t>(column - 1));
  }
  s.Column = column;
}

int ConsoleCursorRow() {
  return State().Row;
}
int ConsoleCursorColumn() {
  return State().Column;
}

void ConsoleShowCursor(bool visible) {
  ConsoleState& s = State();
  s.CursorVisible = visible;
  if (!s.Terminal) return;
  s.Out += visible ? "\x1b[?25h" : "\x1b[?25l";
  if (!visible) terminalTouched = 1;
}

// Turns what changed in the model into terminal output.
void Render(ConsoleState& s) {
  if (!s.Terminal) return;
  if (s.ScreenMode) {
    RenderScreen(s);
  } else {
    RenderLine(s);
  }
}

void ConsoleFlush() {
  ConsoleState& s = State();
  Render(s);
  WriteOut(s);
}

void ConsoleFinish() {
  ConsoleState& s = State();
  Render(s);
  if (s.Terminal) {
    if (!s.PenKnown || s.PenForeground != 7 || s.PenBackground != 0 || s.ScreenMode) {
      s.Out += "\x1b[0m";
      s.PenKnown = false;
    }
    if (!s.CursorVisible) s.Out += "\x1b[?25h";
    if (s.AutowrapOff) s.Out += "\x1b[?7h";
    s.CursorVisible = true;
    s.AutowrapOff = false;
  } else if (!s.Line.empty()) {
    s.Out += LineText(s);
    s.Line.clear();
  }
  WriteOut(s);
  terminalTouched = 0;
}

void ConsoleRestoreAfterSignal() {
  if (!terminalTouched) return;
  static const char kRestore[] = "\x1b[0m\x1b[?25h\x1b[?7h\r\n";
  ssize_t ignored = write(STDOUT_FILENO, kRestore, sizeof kRestore - 1);
  (void)ignored;
  terminalTouched = 0;
}

bool ConsoleIsTerminal() {
  return State().Terminal;
}
bool ConsoleInScreenMode() {
  return State().ScreenMode;
}

const ScreenCell& ConsoleCell(int row, int column) {
  return State().Cells[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
}

void ConsoleCaptureForTest(std::string* sink, bool terminal) {
  ConsoleState& s = State();
  s = ConsoleState{};
  s.Initialised = true;
  s.Terminal = terminal;
  s.Sink = sink;
  terminalTouched = 0;
}

}  // namespace visitlog
