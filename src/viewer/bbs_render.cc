/*
 * Parses a display file's bytes into a flat list of pieces and turns that list into terminal text,
 * a web page or ANSI art. ReadBbs comes first; the renderers see its pieces, not the file. A
 * colour piece gives no output by itself: each renderer remembers it and writes it out with the
 * next text, and it stays in force across line ends and clear codes. The web and art renderers
 * gather a screen in a buffer and keep it only if it holds text. AnsiSauce is run last, over
 * finished art, because it measures the art's size and lines.
 */
#include "viewer/bbs_render.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/cp437.h"

namespace visitlog::viewer {

namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey)
// against the ANSI order (black, red, green, yellow, blue, magenta, cyan, white).
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

// Indexed by PC colour number. Each bright colour is its dark one plus 0x55 in every channel,
// except that brown (6) is #aa5500, not the #aaaa00 that yellow (14, #ffff55) would suggest.
constexpr std::array<std::string_view, 16> kPcColourHex = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

// Gives -1 for a character that is no hex digit; ReadBbs relies on that sign to leave "@0G@" as
// text.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

BbsPiece PieceOf(BbsPieceKind kind) {
  BbsPiece piece;
  piece.Kind = kind;
  return piece;
}

// Name is held in upper case and without its "@" signs: MatchControl raises only the file's bytes,
// so a name entered here in lower case would not match.
struct ControlCode {
  std::string_view Name;
  BbsPieceKind Kind;
};
constexpr std::array<ControlCode, 4> kControlCodes = {{{"CLS", BbsPieceKind::ClearScreen},
                                                       {"PAUSE", BbsPieceKind::Pause},
                                                       {"NOSTOP", BbsPieceKind::NoStop},
                                                       {"NOPAUSE", BbsPieceKind::NoPause}}};

// The length of the control code "@NAME@" starting at `at`, or 0.
size_t MatchControl(std::string_view bytes, size_t at, BbsPieceKind* kind) {
  for (const ControlCode& code : kControlCodes) {
    // Where the closing "@" must stand: for "@CLS@" at 0 this is 0 + 1 + 3 = 4, and the length
    // returned is 3 + 2 = 5. Testing it against the size first also keeps the name comparison
    // below inside the bytes.
    size_t end = at + 1 + code.Name.size();
    if (end >= bytes.size() || bytes[end] != '@') continue;
    bool same = true;
    for (size_t k = 0; k < code.Name.size() && same; ++k) {
      same = UpperChar(bytes[at + 1 + k]) == code.Name[k];
    }
    if (same) {
      *kind = code.Kind;
      return code.Name.size() + 2;
    }
  }
  return 0;
}

// Bright colours use the separate 90 and 100 ranges, so no bold or blink is needed. Yellow (14) on
// blue (1) gives 90 + 3 and 40 + 4: ESC [0;93;44m.
std::string TerminalSgr(int foreground, int background) {
  int fg = (foreground < 8 ? 30 : 90) + kAnsiOfPc[foreground & 7];
  int bg = (background < 8 ? 40 : 100) + kAnsiOfPc[background & 7];
  return "\x1b[0;" + std::to_string(fg) + ";" + std::to_string(bg) + "m";
}

// The .ANS convention of ANSI.SYS: bright foreground by bold, bright
// background by blink (shown as bright by art viewers).
std::string AnsiArtSgr(int foreground, int background) {
  // The leading 0 is needed because bold and blink stay on until reset: without it, a dark colour
  // after a bright one would still show bright. Light red (12) on blue (1) gives ESC [0;1;31;44m.
  std::string sgr = "\x1b[0;";
  if (foreground >= 8) sgr += "1;";
  if (background >= 8) sgr += "5;";
  sgr += std::to_string(30 + kAnsiOfPc[foreground & 7]) + ";" +
         std::to_string(40 + kAnsiOfPc[background & 7]) + "m";
  return sgr;
}

// Working byte by byte does not harm UTF-8: the bytes of a multi-byte character are all 0x80 or
// above, so none equals a character escaped here.
void AppendHtmlEscaped(std::string_view text, std::string* out) {
  for (char c : text) {
    switch (c) {
      case '&':
        *out += "&amp;";
        break;
      case '<':
        *out += "&lt;";
        break;
      case '>':
        *out += "&gt;";
        break;
      case '"':
        *out += "&quot;";
        break;
      case '\'':
        *out += "&#39;";
        break;
      default:
        *out += c;
    }
  }
}

}  // namespace

std::vector<BbsPiece> ReadBbs(std::string_view bytes) {
  std::vector<BbsPiece> pieces;
  std::string text;
  auto flushText = [&]() {
    if (text.empty()) return;
    BbsPiece piece = PieceOf(BbsPieceKind::Text);
    piece.Text = text;
    pieces.push_back(std::move(piece));
    text.clear();
  };
  // Text gathered so far goes out first, which keeps the pieces in file order.
  auto add = [&](BbsPiece piece) {
    flushText();
    pieces.push_back(std::move(piece));
  };
  size_t i = 0;
  while (i < bytes.size()) {
    char c = bytes[i];
    if (c == '\r') {
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
        add(PieceOf(BbsPieceKind::LineEnd));
        i += 2;
      } else {
        // The text is not flushed here, so "ab", CR, "cd" becomes the single text piece "abcd".
        ++i;  // a bare carriage return only moves the cursor back: nothing to show
      }
      continue;
    }
    if (c == '\n') {
      add(PieceOf(BbsPieceKind::LineEnd));
      ++i;
      continue;
    }
    if (c == '@') {
      // Needs four bytes from i on, so a code cut off by the end of the file stays text. "@1E@"
      // gives background 1 and foreground 14.
      if (i + 3 < bytes.size() && bytes[i + 3] == '@' && HexValue(bytes[i + 1]) >= 0 &&
          HexValue(bytes[i + 2]) >= 0) {
        BbsPiece colour = PieceOf(BbsPieceKind::Colour);
        colour.Background = HexValue(bytes[i + 1]);
        colour.Foreground = HexValue(bytes[i + 2]);
        add(colour);
        i += 4;
        continue;
      }
      BbsPieceKind kind = BbsPieceKind::Text;
      if (size_t length = MatchControl(bytes, i, &kind); length > 0) {
        add(PieceOf(kind));
        i += length;
        continue;
      }
    }
    // Anything else, a lone "@" or an unknown code's first "@" included, is
    // text; scanning goes on at the next byte, so "@@07@" is "@" and a colour.
    text += c;
    ++i;
  }
  // A file may end without a line end; its last text is still waiting here.
  flushText();
  return pieces;
}

// The mask keeps the index inside the table for numbers beyond 15: 16 gives colour 0.
std::string_view PcColourHex(int colour) {
  return kPcColourHex[colour & 15];
}

std::string TerminalWriter::Piece(const BbsPiece& piece) {
  std::string out;
  switch (piece.Kind) {
    case BbsPieceKind::Text:
      if (piece.Text.empty()) break;
      // The emitted colours count only while emitted_ is true. A line end clears it, so the first
      // text of each line sends its colour again even when that has not changed.
      if (colour_ &&
          (!emitted_ || emittedForeground_ != foreground_ || emittedBackground_ != background_)) {
        out += TerminalSgr(foreground_, background_);
        emitted_ = true;
        emittedForeground_ = foreground_;
        emittedBackground_ = background_;
      }
      out += Cp437ToUtf8(piece.Text);
      atLineStart_ = false;
      break;
    case BbsPieceKind::Colour:
      foreground_ = piece.Foreground & 15;
      background_ = piece.Background & 15;
      break;
    case BbsPieceKind::LineEnd:
      // Only the terminal's colour is reset; foreground_ and background_ stay, so the file's
      // colour goes on in the next line.
      if (emitted_) out += "\x1b[0m";
      emitted_ = false;
      out += "\n";
      atLineStart_ = true;
      break;
    default:
      break;
  }
  return out;
}

// Adds no blank line when the cursor is already at a line start, so a second call in a row gives
// nothing. Otherwise it takes the path of a line-end piece, which also resets the colour and the
// flags.
std::string TerminalWriter::FinishLine() {
  if (atLineStart_) {
    std::string out = emitted_ ? "\x1b[0m" : "";
    emitted_ = false;
    return out;
  }
  return Piece(PieceOf(BbsPieceKind::LineEnd));
}

std::string TerminalWriter::MarkerLine(std::string_view text) {
  std::string out = FinishLine();
  if (colour_) {
    // This sequence bypasses emitted_, which FinishLine has just left false. It is closed before
    // the line end, so the flags are still right afterwards and the next text sends its own
    // colour.
    out += "\x1b[0;7m";
    out += text;
    out += "\x1b[0m";
  } else {
    out += text;
  }
  out += "\n";
  return out;
}

std::string RenderTerminal(const std::vector<BbsPiece>& pieces, bool colour) {
  TerminalWriter writer(colour);
  std::string out;
  for (const BbsPiece& piece : pieces) {
    // Clear and pause are handled here because the writer's Piece gives nothing for them.
    if (piece.Kind == BbsPieceKind::ClearScreen) {
      out += writer.MarkerLine(kClearMarker);
    } else if (piece.Kind == BbsPieceKind::Pause) {
      out += writer.MarkerLine(kPauseMarker);
    } else {
      out += writer.Piece(piece);
    }
  }
  out += writer.FinishLine();
  return out;
}

std::string RenderHtml(const std::vector<BbsPiece>& pieces, std::string_view title) {
  std::string out =
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<title>";
  AppendHtmlEscaped(title, &out);
  out +=
      "</title>\n"
      "<style>\n"
      "body { margin: 0; padding: 16px; background: #000000; }\n"
      "pre.screen { margin: 0 0 24px 0; font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", "
      "Consolas, "
      "\"Courier New\", monospace; font-size: 20px; line-height: 24px; color: #aaaaaa; background: "
      "#000000; }\n";
  // One class per colour, named by its hex digit, so a span below needs only two digits: yellow on
  // blue is class "fe b1".
  for (int c = 0; c < 16; ++c) {
    out += ".f" + std::string(1, "0123456789abcdef"[c]) +
           " { color: " + std::string(PcColourHex(c)) + "; }\n";
  }
  for (int c = 0; c < 16; ++c) {
    out += ".b" + std::string(1, "0123456789abcdef"[c]) +
           " { background-color: " + std::string(PcColourHex(c)) + "; }\n";
  }
  out +=
      "</style>\n"
      "</head>\n"
      "<body>\n";

  std::string screen;
  bool screenHasText = false;
  auto closeScreen = [&]() {
    // A screen of line ends alone is dropped together with those line ends.
    if (screenHasText) out += "<pre class=\"screen\">" + screen + "</pre>\n";
    screen.clear();
    screenHasText = false;
  };
  int foreground = kBbsDefaultForeground;
  int background = kBbsDefaultBackground;
  for (const BbsPiece& piece : pieces) {
    switch (piece.Kind) {
      case BbsPieceKind::Text: {
        if (piece.Text.empty()) break;
        // Default text needs no span: the page's pre.screen style has the same #aaaaaa on #000000.
        bool plain = foreground == kBbsDefaultForeground && background == kBbsDefaultBackground;
        if (!plain) {
          screen += "<span class=\"f";
          screen += "0123456789abcdef"[foreground];
          screen += " b";
          screen += "0123456789abcdef"[background];
          screen += "\">";
        }
        AppendHtmlEscaped(Cp437ToUtf8(piece.Text), &screen);
        if (!plain) screen += "</span>";
        screenHasText = true;
        break;
      }
      case BbsPieceKind::Colour:
        foreground = piece.Foreground & 15;
        background = piece.Background & 15;
        break;
      case BbsPieceKind::LineEnd:
        screen += "\n";
        break;
      case BbsPieceKind::ClearScreen:
        closeScreen();
        break;
      default:
        break;  // pauses mean nothing on a page that scrolls
    }
  }
  closeScreen();
  out += "</body>\n</html>\n";
  return out;
}

std::string RenderAnsi(const std::vector<BbsPiece>& pieces) {
  std::string out = "\x1b[0m";
  int foreground = kBbsDefaultForeground;
  int background = kBbsDefaultBackground;
  // What the displaying terminal has in force.
  int shownForeground = kBbsDefaultForeground;
  int shownBackground = kBbsDefaultBackground;
  // The target is a parameter because the reset belongs either in the screen being gathered or,
  // once that is closed, in the output itself.
  auto resetShown = [&](std::string* to) {
    if (shownForeground != kBbsDefaultForeground || shownBackground != kBbsDefaultBackground) {
      *to += "\x1b[0m";
      shownForeground = kBbsDefaultForeground;
      shownBackground = kBbsDefaultBackground;
    }
  };
  // The screen being gathered, kept only when it holds text; a later
  // screen starts on a line of its own below the one before.
  std::string screen;
  bool screenHasText = false;
  bool anyScreen = false;
  bool clearFirst = false;
  auto closeScreen = [&](bool last) {
    // Dropping the buffer leaves the shown colours right: each screen starts with the defaults in
    // force, and colour sequences are added only with text.
    if (!screenHasText) {
      screen.clear();
      return;
    }
    out += screen;
    screen.clear();
    screenHasText = false;
    anyScreen = true;
    // "AB@CLS@CD" becomes "AB", CR LF, "CD"; a screen that already ends in CR LF gets no second
    // one. The last screen is left as it ends.
    if (!last && !out.ends_with("\r\n")) {
      resetShown(&out);
      out += "\r\n";
    }
  };
  for (const BbsPiece& piece : pieces) {
    switch (piece.Kind) {
      case BbsPieceKind::Text:
        if (piece.Text.empty()) break;
        if (foreground != shownForeground || background != shownBackground) {
          screen += AnsiArtSgr(foreground, background);
          shownForeground = foreground;
          shownBackground = background;
        }
        for (char c : piece.Text) {
          // Unsigned, since with a signed char the bytes from 0x80 up would be negative, count as
          // below 32 and turn into "?".
          auto code = static_cast<uint8_t>(c);
          screen += (code < 32 || code == 127) ? '?' : c;
        }
        screenHasText = true;
        break;
      case BbsPieceKind::Colour:
        foreground = piece.Foreground & 15;
        background = piece.Background & 15;
        break;
      case BbsPieceKind::LineEnd:
        resetShown(&screen);
        screen += "\r\n";
        break;
      case BbsPieceKind::ClearScreen:
        // The clear goes straight to the output, at most once, and closeScreen then drops line
        // ends that came before it.
        if (!anyScreen && !screenHasText && !clearFirst) {
          out += "\x1b[2J\x1b[1;1H";
          clearFirst = true;
        }
        closeScreen(false);
        break;
      default:
        break;
    }
  }
  closeScreen(true);
  resetShown(&out);
  return out;
}

std::string AnsiSauce(std::string_view art, std::string_view title, std::string_view date) {
  std::string record = "\x1aSAUCE00";
  // Appends exactly `width` bytes, as the record is read by position. The cut is by bytes, so a
  // two-byte UTF-8 letter becomes two "?".
  auto field = [&](std::string_view text, size_t width, char fill) {
    std::string cut(text.substr(0, std::min(text.size(), width)));
    for (char& c : cut) {
      const auto code = static_cast<uint8_t>(c);
      if (code < 32 || code >= 127) c = '?';
    }
    cut.append(width - cut.size(), fill);
    record += cut;
  };
  // Low byte first: 80 in two bytes is 0x50, 0x00.
  auto number = [&](uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) record += static_cast<char>((value >> (8 * i)) & 0xff);
  };
  size_t lines = 0;
  for (size_t at = art.find("\r\n"); at != std::string_view::npos; at = art.find("\r\n", at + 2)) {
    ++lines;
  }
  // A last line without CR LF counts too: "AB", CR LF, "CD" is two lines.
  if (!art.empty() && !art.ends_with("\r\n")) ++lines;
  field(title, 35, ' ');
  field("", 20, ' ');  // author
  field("", 20, ' ');  // group
  field(date, 8, ' ');
  // Sizes and line counts too large for their fields are held at the maximum instead of wrapping
  // round to a small number.
  number(std::min<uint64_t>(art.size(), 0xffffffffU), 4);
  number(1, 1);   // character data
  number(1, 1);   // ANSi
  number(80, 2);  // columns
  number(std::min<size_t>(lines, 0xffff), 2);
  number(0, 2);
  number(0, 2);
  number(0, 1);  // no comment lines
  number(1, 1);  // iCE colours: blink is a bright background
  // Filled with zero bytes, not spaces. It brings the record to 128 bytes after Ctrl-Z: 7 + 35 +
  // 20 + 20 + 8 of text, 16 of numbers and these 22.
  field("IBM VGA", 22, '\0');
  return record;
}

}  // namespace visitlog::viewer
