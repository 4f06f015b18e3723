#include "platform/console.h"

#include <unistd.h>

#include <array>
#include <cstdio>

#include "platform/cp437.h"

namespace visitlog {

namespace {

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
  std::string Pending;  // bytes not yet sent
  std::array<std::array<ScreenCell, kScreenColumns>, kScreenRows> Cells{};
};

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
  bool blink = foreground >= 16;
  std::string seq = "\x1b[0";
  if (blink) seq += ";5";
  seq += ";" + std::to_string((fg >= 8 ? 90 : 30) + kAnsiOfPc[fg & 7]);
  int bg = background & 15;
  seq += ";" + std::to_string((bg >= 8 ? 100 : 40) + kAnsiOfPc[bg & 7]);
  return seq + "m";
}

void Emit(std::string_view bytes) {
  State().Pending.append(bytes);
}

void EmitColours() {
  ConsoleState& s = State();
  if (s.Terminal) Emit(ColourSequence(s.Foreground, s.Background));
}

}  // namespace

void ConsoleSetColours(int foreground, int background) {
  ConsoleState& s = State();
  s.Foreground = foreground & 31;
  s.Background = background & 15;
  if (!s.ScreenMode) EmitColours();
}

void ConsoleWrite(std::string_view text) {
  ConsoleState& s = State();
  if (s.ScreenMode) {
    if (!s.Terminal) return;
    for (char c : text) {
      if (s.Row >= 1 && s.Row <= kScreenRows && s.Column >= 1 && s.Column <= kScreenColumns) {
        ScreenCell& cell = s.Cells[s.Row - 1][s.Column - 1];
        cell = {static_cast<uint8_t>(c), static_cast<uint8_t>(s.Foreground),
                static_cast<uint8_t>(s.Background)};
      }
      ++s.Column;
    }
    return;
  }
  Emit(Cp437ToUtf8(text));
  s.Column += static_cast<int>(text.size());
}

void ConsoleLineEnd() {
  ConsoleState& s = State();
  s.Column = 1;
  if (s.ScreenMode) {
    if (s.Row < kScreenRows) ++s.Row;
    return;
  }
  Emit(s.Terminal ? "\r\n" : "\n");
}

void ConsoleClearScreen() {
  ConsoleState& s = State();
  if (!s.Terminal) return;
  s.ScreenMode = true;
  for (auto& row : s.Cells) {
    for (ScreenCell& cell : row) {
      cell = {' ', static_cast<uint8_t>(s.Foreground), static_cast<uint8_t>(s.Background)};
    }
  }
  s.Row = 1;
  s.Column = 1;
}

void ConsoleMoveTo(int row, int column) {
  ConsoleState& s = State();
  s.Row = row;
  s.Column = column;
  if (!s.ScreenMode && s.Terminal) {
    Emit("\x1b[" + std::to_string(column) + "G");
  }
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
  if (s.Terminal) Emit(visible ? "\x1b[?25h" : "\x1b[?25l");
}

void ConsoleFlush() {
  ConsoleState& s = State();
  if (s.ScreenMode && s.Terminal) {
    // Simple full repaint; a changed-cells renderer replaces it.
    std::string frame = "\x1b[H";
    for (int r = 0; r < kScreenRows; ++r) {
      frame += "\x1b[" + std::to_string(r + 1) + ";1H";
      for (int c = 0; c < kScreenColumns; ++c) {
        const ScreenCell& cell = s.Cells[r][c];
        frame += ColourSequence(cell.Foreground, cell.Background);
        frame += Cp437Glyph(cell.Character);
      }
    }
    frame += "\x1b[" + std::to_string(s.Row) + ";" + std::to_string(s.Column) + "H";
    s.Pending += frame;
  }
  if (s.Pending.empty()) return;
  if (s.Sink != nullptr) {
    s.Sink->append(s.Pending);
  } else {
    size_t done = 0;
    while (done < s.Pending.size()) {
      ssize_t n = write(STDOUT_FILENO, s.Pending.data() + done, s.Pending.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
  }
  s.Pending.clear();
}

void ConsoleFinish() {
  ConsoleState& s = State();
  ConsoleFlush();
  if (s.Terminal) {
    Emit("\x1b[0m\x1b[?25h");
    bool screen = s.ScreenMode;
    s.ScreenMode = false;
    ConsoleFlush();
    s.ScreenMode = screen;
  }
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
}

}  // namespace visitlog
