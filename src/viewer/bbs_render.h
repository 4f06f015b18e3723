// Wildcat! display files (<name>.BBS) for people: a reader that splits the
// file's code page 437 bytes into text, colour codes and board control codes,
// and three renderers: the terminal (UTF-8 with ANSI colours), a standalone
// web page, and an ANSI art file (.ANS, code page 437 bytes with escapes).
//
// The board's codes, case-blind:
//   "@XY@"       colour: X the background, Y the foreground, hex digits of the
//                16 PC colours (0 black ... 7 light grey, 8 dark grey ... F white)
//   "@CLS@"      clear the caller's screen
//   "@PAUSE@"    wait for a key
//   "@NOSTOP@"   the caller cannot stop the display
//   "@NOPAUSE@"  no page prompt for the rest of the display
// Any other "@" is text, so unknown codes ("@FOO@") show as they stand.
// Lines end in CR LF (a bare LF is taken as a line end too; a bare CR is
// dropped). The colour at the start is light grey on black.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace visitlog::viewer {

enum class BbsPieceKind { Text, Colour, LineEnd, ClearScreen, Pause, NoStop, NoPause };

struct BbsPiece {
  BbsPieceKind Kind = BbsPieceKind::Text;
  std::string Text;    // Text: code page 437 bytes, never a line end
  int Foreground = 7;  // Colour: 0 to 15
  int Background = 0;  // Colour: 0 to 15
};

inline constexpr int kBbsDefaultForeground = 7;
inline constexpr int kBbsDefaultBackground = 0;

// Splits a display file; never fails: every byte ends up in some piece.
std::vector<BbsPiece> ReadBbs(std::string_view bytes);

// The 16 PC colours as "#rrggbb" (0 to 15).
std::string_view PcColourHex(int colour);

// Marker lines of the terminal and text forms.
inline constexpr char kClearMarker[] = "-- clear screen --";
inline constexpr char kPauseMarker[] = "-- pause --";

// Turns text, colour and line-end pieces into terminal output, in UTF-8 with
// SGR colour sequences when `colour` (plain UTF-8 otherwise). Colours are
// reset before every line end, so a background never bleeds into the
// terminal's next line. Other pieces give nothing here.
class TerminalWriter {
 public:
  explicit TerminalWriter(bool colour) : colour_(colour) {}
  std::string Piece(const BbsPiece& piece);
  // Ends an unfinished line (so a marker or prompt starts in column 1).
  std::string FinishLine();
  // A whole line of our own (marker, prompt), in reverse video when colour.
  std::string MarkerLine(std::string_view text);
  bool AtLineStart() const { return atLineStart_; }
  // Forgets what the terminal shows (after a clear or a prompt).
  void ForgetEmitted() { emitted_ = false; }

 private:
  bool colour_;
  bool atLineStart_ = true;
  bool emitted_ = false;  // a colour sequence is in force on this line
  int foreground_ = kBbsDefaultForeground;
  int background_ = kBbsDefaultBackground;
  int emittedForeground_ = -1;
  int emittedBackground_ = -1;
};

// The whole file for a reader that cannot be paused: "@CLS@" and "@PAUSE@"
// become the marker lines kClearMarker and kPauseMarker.
std::string RenderTerminal(const std::vector<BbsPiece>& pieces, bool colour);

// A standalone HTML page: monospace, the 16 PC colours, code page 437
// glyphs, every text HTML-escaped. Each "@CLS@" starts a new screen (a new
// <pre class="screen">); screens without text are left out.
std::string RenderHtml(const std::vector<BbsPiece>& pieces, std::string_view title);

// An ANSI art file: code page 437 bytes, ESC [ ... m colours (bright
// foreground as bold, bright background as blink), CR LF line ends. Laid
// out as the web page is, for art viewers show a file as one picture: a
// "@CLS@" before any text is ESC [2J ESC [1;1H, each later one starts a
// new screen on a line of its own below the last, and screens without
// text (a display's final clear) are left out. Control bytes that a
// terminal would act on (0 to 31 and 127) are written as "?".
std::string RenderAnsi(const std::vector<BbsPiece>& pieces);

// The SAUCE record ANSI art viewers read at a file's end, for `art` as
// RenderAnsi made it: Ctrl-Z, then 128 bytes: "SAUCE00", the title (35
// bytes, cut and space-filled, printable ASCII), author and group blank, the
// date (CCYYMMDD), art's size, character data of type ANSi, 80 columns and
// art's lines, iCE colours (blink as a bright background), font "IBM VGA".
std::string AnsiSauce(std::string_view art, std::string_view title, std::string_view date);

}  // namespace visitlog::viewer
