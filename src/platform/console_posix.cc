// The console on a POSIX terminal: the model's changes as ANSI escape
// sequences and UTF-8 glyphs on standard output, sending only the cells
// that differ from what the terminal shows.
#include "platform/console.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "platform/console_host.h"
#include "platform/cp437.h"

namespace visitlog {

namespace {

// What the terminal shows, as far as the renderer knows it.
struct TerminalState {
  std::string Out;  // bytes ready for the terminal

  // Line mode: the current line as the terminal shows it.
  std::vector<ScreenCell> SentLine;
  int TerminalColumn = 1;

  // Screen mode: what the terminal shows (when SentValid).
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
  bool AlternateScreen = false;  // the full screen is on the terminal's alternate screen
};

TerminalState terminal;

// Set once the terminal was given anything a signal handler must undo.
volatile sig_atomic_t terminalTouched = 0;
// What the program has told the terminal, for the handler that takes it
// again after a stop; and the request to paint everything anew.
volatile sig_atomic_t autowrapTurnedOff = 0;
volatile sig_atomic_t cursorHidden = 0;
volatile sig_atomic_t repaintAll = 0;
// The same for the alternate screen, which a signal handler must leave.
volatile sig_atomic_t alternateScreen = 0;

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

void UsePen(const ConsoleModel& m, int foreground, int background) {
  TerminalState& t = terminal;
  if (t.PenKnown && t.PenForeground == foreground && t.PenBackground == background) return;
  if (!m.ScreenMode && foreground == 7 && background == 0) {
    t.Out += "\x1b[0m";
  } else {
    t.Out += ColourSequence(foreground, background);
    terminalTouched = 1;
  }
  t.PenKnown = true;
  t.PenForeground = foreground;
  t.PenBackground = background;
}

void MoveTerminalColumn(int column) {
  TerminalState& t = terminal;
  if (t.TerminalColumn == column) return;
  t.Out += "\x1b[" + std::to_string(column) + "G";
  t.TerminalColumn = column;
}

// Line mode: sends the cells of the current line that changed.
void RenderLine(const ConsoleModel& m, bool placeCursor) {
  TerminalState& t = terminal;
  for (size_t i = 0; i < m.Line.size(); ++i) {
    if (i < t.SentLine.size() && m.Line[i] == t.SentLine[i]) continue;
    MoveTerminalColumn(static_cast<int>(i) + 1);
    UsePen(m, m.Line[i].Foreground, m.Line[i].Background);
    t.Out += Cp437Glyph(m.Line[i].Character);
    ++t.TerminalColumn;
  }
  t.SentLine = m.Line;
  if (placeCursor) MoveTerminalColumn(m.Column);
}

void MoveTerminalCursor(int row, int column) {
  TerminalState& t = terminal;
  if (t.TerminalRow == row && t.TerminalCell == column) return;
  t.Out += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
  t.TerminalRow = row;
  t.TerminalCell = column;
}

// Screen mode: sends the cells that differ from what the terminal shows.
void RenderScreen(const ConsoleModel& m) {
  TerminalState& t = terminal;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      const ScreenCell& cell = m.Cells[r][c];
      if (t.SentValid && cell == t.Sent[r][c]) continue;
      MoveTerminalCursor(r + 1, c + 1);
      UsePen(m, cell.Foreground, cell.Background);
      t.Out += Cp437Glyph(cell.Character);
      t.Sent[r][c] = cell;
      // With autowrap off the cursor stays on column 80: take it as unknown.
      t.TerminalCell = c + 1 < kScreenColumns ? c + 2 : 0;
    }
  }
  t.SentValid = true;
  MoveTerminalCursor(m.Row, m.Column <= kScreenColumns ? m.Column : kScreenColumns);
}

// After a stop the terminal shows what the shell wrote meanwhile: the screen
// is cleared and every cell sent again; a line is written again from its
// start.
void PaintAllAgain(const ConsoleModel& m) {
  TerminalState& t = terminal;
  repaintAll = 0;
  t.PenKnown = false;
  if (m.ScreenMode) {
    t.Out += "\x1b[0m\x1b[2J";
    t.SentValid = false;
    t.TerminalRow = 0;
    t.TerminalCell = 0;
  } else {
    t.Out += "\r";
    t.SentLine.clear();
    t.TerminalColumn = 1;
  }
}

}  // namespace

namespace console_host {

bool OutputIsConsole() {
  return isatty(STDOUT_FILENO) == 1;
}

void Reset() {
  terminal = TerminalState{};
  terminalTouched = 0;
  autowrapTurnedOff = 0;
  cursorHidden = 0;
  repaintAll = 0;
  alternateScreen = 0;
}

void QueuePlain(std::string_view bytes) {
  terminal.Out += bytes;
}

void Render(const ConsoleModel& m) {
  if (repaintAll) PaintAllAgain(m);
  if (m.ScreenMode) {
    RenderScreen(m);
  } else {
    RenderLine(m, /*placeCursor=*/true);
  }
}

void EndLine(const ConsoleModel& m) {
  TerminalState& t = terminal;
  RenderLine(m, /*placeCursor=*/false);  // "\r\n" places it
  t.Out += "\r\n";
  t.SentLine.clear();
  t.TerminalColumn = 1;
}

void EnterScreenMode(const ConsoleModel&) {
  TerminalState& t = terminal;
  t.PenKnown = false;
  // The alternate screen, as full-screen terminal programs use: leaving it
  // gives back the sysop's earlier screen, cursor and colours.
  t.Out += "\x1b[?1049h\x1b[?7l";
  t.AlternateScreen = true;
  alternateScreen = 1;
  t.AutowrapOff = true;
  autowrapTurnedOff = 1;
  terminalTouched = 1;
}

void ClearScreen(const ConsoleModel& m) {
  TerminalState& t = terminal;
  UsePen(m, m.Foreground, m.Background);
  t.Out += "\x1b[2J";
  // Terminals differ in how they clear (the background colour or their
  // own): the next flush paints every cell.
  t.SentValid = false;
  t.TerminalRow = 0;
  t.TerminalCell = 0;
}

void ShowCursor(bool visible) {
  TerminalState& t = terminal;
  t.Out += visible ? "\x1b[?25h" : "\x1b[?25l";
  cursorHidden = visible ? 0 : 1;
  if (!visible) terminalTouched = 1;
}

void Restore(const ConsoleModel& m) {
  TerminalState& t = terminal;
  if (!t.PenKnown || t.PenForeground != 7 || t.PenBackground != 0 || m.ScreenMode) {
    t.Out += "\x1b[0m";
    t.PenKnown = false;
  }
  if (!m.CursorVisible) t.Out += "\x1b[?25h";
  if (t.AutowrapOff) t.Out += "\x1b[?7h";
  t.AutowrapOff = false;
  autowrapTurnedOff = 0;
  cursorHidden = 0;
  if (t.AlternateScreen) t.Out += "\x1b[?1049l";
  t.AlternateScreen = false;
  alternateScreen = 0;
  t.SentLine.clear();
  t.TerminalColumn = 1;
  terminalTouched = 0;
}

void Send(const ConsoleModel& m) {
  TerminalState& t = terminal;
  if (t.Out.empty()) return;
  if (m.Sink != nullptr) {
    m.Sink->append(t.Out);
  } else {
    size_t done = 0;
    while (done < t.Out.size()) {
      ssize_t n = write(STDOUT_FILENO, t.Out.data() + done, t.Out.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // a console that went away: the run goes on
      done += static_cast<size_t>(n);
    }
  }
  t.Out.clear();
}

void RestoreAfterSignal() {
  if (!terminalTouched) return;
  static const char kRestore[] = "\x1b[0m\x1b[?25h\x1b[?7h\r\n";
  static const char kRestoreFromScreen[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";
  ssize_t ignored = alternateScreen
                        ? write(STDOUT_FILENO, kRestoreFromScreen, sizeof kRestoreFromScreen - 1)
                        : write(STDOUT_FILENO, kRestore, sizeof kRestore - 1);
  (void)ignored;
  terminalTouched = 0;
}

void RetakeAfterSignal() {
  char sequence[32];
  size_t length = 0;
  auto add = [&](const char* text) {
    while (*text != '\0') sequence[length++] = *text++;
  };
  // Back to the alternate screen first: the stop left it for the shell.
  if (alternateScreen) add("\x1b[?1049h");
  if (autowrapTurnedOff) add("\x1b[?7l");
  if (cursorHidden) add("\x1b[?25l");
  if (length > 0) {
    ssize_t ignored = write(STDOUT_FILENO, sequence, length);
    (void)ignored;
    terminalTouched = 1;
  }
  repaintAll = 1;
}

}  // namespace console_host
}  // namespace visitlog
