#include "viewer/bbs_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/ansi_steps.h"
#include "temp_tree.h"
#include "viewer/call_history.h"
#include "viewer/history_render.h"

namespace visitlog::viewer {
namespace {

using tools::FileExists;
using tools::MakeDirectories;
using tools::ReadFileBytes;
using tools::WriteFileBytes;

// A bulletin like the ones the program writes, in code page 437 bytes: a
// framed title, a column header, coloured caller lines (one with a name
// outside ASCII, one with a dropped-carrier notice between guillemets), a
// line of text with an unknown code, a lone "@", "@@" and HTML's special
// characters, then the board's pause and a second screen.
std::string SampleBulletin() {
  // Two rules of 12 and the 30-character title make 54 columns between the corners, the same as
  // the text line and the bottom rule below.
  const std::string rule12(12, '\xC4');
  std::string bbs;
  bbs +=
      "@CLS@@1A@\xDA" + rule12 + "@2F@ Sample Board: Todays callers @1A@" + rule12 + "\xBF@07@\r\n";
  bbs += "@1A@\xB3 @1F@VISITLOG version 3.36     Tuesday, December 22, 2026 @1A@\xB3@07@\r\n";
  bbs += "@1A@\xC0" + std::string(54, '\xC4') + "\xD9@07@\r\n";
  bbs += "@30@  Logon  -off min. Name           From                   @07@\r\n";
  bbs += "@0E@  14:02  14:31  29  @0F@John Doe       @0B@Springfield, IL      @07@\r\n";
  // The literal is split after \xAE because a hex escape takes in as many hex digits as follow,
  // and the D of DROPPED is one.
  bbs +=
      "@0E@  14:40  14:52  12  @0F@J\x94rg M\x81ller    @0C@\xAE"
      "DROPPED CARRIER\xAF    @07@\r\n";
  // In "@@07@" the first "@" is text and the rest a colour code, so the plain form reads "@ @
  // done".
  bbs += "@0A@Mail <sysop@board> & \"friends\" @FOO@ 100% @ @@07@ done@07@\r\n";
  bbs +=
      "@0A@  \xDB\xDB\xDB\xDB@0C@\xDB\xDB@08@\xB2\xB1\xB0@07@ usage 42%  @9E@ bright bg @07@\r\n";
  bbs += "@NOSTOP@@NOPAUSE@\r\n";
  // The line end after the clear code belongs to the new screen, which therefore opens with an
  // empty line.
  bbs += "@PAUSE@@CLS@\r\n";
  bbs += "@4F@ Second screen @07@\r\n";
  return bbs;
}

std::string GoldenDir() {
  return (std::filesystem::path(__FILE__).parent_path() / "golden").string();
}

// Compares with tests/viewer/golden/<name>; VISITLOG_UPDATE_GOLDEN=1 rewrites it.
void ExpectGolden(const std::string& name, const std::string& actual) {
  std::string path = GoldenDir() + "/" + name;
  const char* update = std::getenv("VISITLOG_UPDATE_GOLDEN");
  // An updating run writes and returns without comparing, so it passes whatever the renderer
  // produced; the changed goldens have to be read by a person.
  if (update != nullptr && std::string(update) == "1") {
    MakeDirectories(GoldenDir());
    WriteFileBytes(path, actual);
    return;
  }
  // Leaves this helper but not the test that called it, so the other forms are still compared.
  ASSERT_TRUE(FileExists(path)) << path << " is missing; run with VISITLOG_UPDATE_GOLDEN=1";
  EXPECT_EQ(ReadFileBytes(path), actual) << "differs from " << path;
}

TEST(BbsRenderGolden, SampleBulletinInEveryForm) {
  std::vector<BbsPiece> pieces = ReadBbs(SampleBulletin());
  ExpectGolden("sample_bulletin.term", RenderTerminal(pieces, true));
  ExpectGolden("sample_bulletin.txt", RenderTerminal(pieces, false));
  ExpectGolden("sample_bulletin.html", RenderHtml(pieces, "TODAY.BBS"));
  ExpectGolden("sample_bulletin.ans", RenderAnsi(pieces));
  // The sample itself, for the browser check and for people reading the goldens.
  ExpectGolden("sample_bulletin.bbs", SampleBulletin());
}

// Facts the goldens hold, stated on their own so that a golden refreshed
// carelessly still has to keep them.
TEST(BbsRenderGolden, PlainFormShowsGlyphsMarkersAndUnknownCodes) {
  std::string text = RenderTerminal(ReadBbs(SampleBulletin()), false);
  // Searching backwards from position 0 can match at the start alone, which makes this a "begins
  // with" check.
  EXPECT_EQ(text.rfind("-- clear screen --\n\u250C\u2500", 0), 0u) << text;
  EXPECT_NE(text.find("J\u00F6rg M\u00FCller"), std::string::npos);
  EXPECT_NE(text.find("\u00AB"
                      "DROPPED CARRIER\u00BB"),
            std::string::npos);
  EXPECT_NE(text.find("Mail <sysop@board> & \"friends\" @FOO@ 100% @ @ done\n"), std::string::npos);
  // The empty line between the marker and the second screen comes from the CR LF that follows
  // "@PAUSE@@CLS@" in the sample.
  EXPECT_NE(text.find("\n-- pause --\n-- clear screen --\n\n Second screen \n"), std::string::npos);
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  EXPECT_EQ(text.find("@07@"), std::string::npos);
}

TEST(BbsRenderGolden, HtmlEscapesAndSplitsScreens) {
  std::string html = RenderHtml(ReadBbs(SampleBulletin()), "A&B <x>");
  // The title comes from the caller and not from the pieces, so its escaping needs a check of its
  // own.
  EXPECT_NE(html.find("<title>A&amp;B &lt;x&gt;</title>"), std::string::npos);
  EXPECT_NE(html.find("Mail &lt;sysop@board&gt; &amp; &quot;friends&quot; @FOO@"),
            std::string::npos);
  // The class names carry the colour digits: "@1A@" has background 1 and foreground A, giving "fa
  // b1".
  EXPECT_NE(html.find("<span class=\"fa b1\">\u250C"), std::string::npos);
  EXPECT_NE(html.find("<span class=\"fe b9\"> bright bg </span>"), std::string::npos);
  // Two screens: the first and the one after "@PAUSE@@CLS@".
  size_t screens = 0;
  for (size_t at = html.find("<pre class=\"screen\">"); at != std::string::npos;
       at = html.find("<pre class=\"screen\">", at + 1)) {
    ++screens;
  }
  EXPECT_EQ(screens, 2u);
}

// The web pages name a monospace font of each host before the browser's
// own: Linux's (DejaVu, Liberation) and Windows' (Consolas, Courier New).
TEST(BbsRenderGolden, WebPagesNameEachHostsMonospaceFont) {
  const std::string bulletin = RenderHtml(ReadBbs(SampleBulletin()), "TODAY.BBS");
  const std::string history = HistoryHtml(SumHistory({2026, 12, 22}, {2026, 12, 22}, {}), "Board");
  for (const std::string* page : {&bulletin, &history}) {
    const size_t family = page->find("font-family: \"DejaVu Sans Mono\"");
    ASSERT_NE(family, std::string::npos);
    const std::string list = page->substr(family, page->find(';', family) - family);
    EXPECT_EQ(list,
              "font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", Consolas, "
              "\"Courier New\", monospace");
  }
}

TEST(BbsRenderGolden, AnsiArtKeepsCp437BytesAndColours) {
  std::string ans = RenderAnsi(ReadBbs(SampleBulletin()));
  // Shows the change of colour order for "@1A@". Foreground A is 8 + 2, so bold and green 32;
  // background 1 is blue, which is 44 in ANSI.
  EXPECT_NE(ans.find("\x1b[2J\x1b[1;1H\x1b[0;1;32;44m\xDA\xC4"), std::string::npos);
  EXPECT_NE(ans.find("\x1b[0;1;37;42m Sample Board"), std::string::npos);
  EXPECT_NE(ans.find("J\x94rg M\x81ller"), std::string::npos);
  // White on red: red is 1 in the ANSI order, 4 in the PC order.
  EXPECT_NE(ans.find("\x1b[0;1;37;41m Second screen \x1b[0m\r\n"), std::string::npos);
  // For "@9E@", E is 8 + 6, bold with yellow 33, and 9 is 8 + 1, where the 8 becomes blink and the
  // 1 becomes blue 44.
  EXPECT_NE(ans.find("\x1b[0;1;5;33;44m bright bg "), std::string::npos)
      << "yellow on light blue: bold and blink";
}

// Art viewers show an .ANS as one picture, so its screens are laid out as
// the web page's: one below the other, those without text left out.
TEST(AnsiArt, ScreensFollowOneAnotherAndTheFinalClearIsLeftOut) {
  struct Case {
    const char* Bbs;
    const char* Ans;
  };
  const Case cases[] = {
      {"a\r\n@CLS@", "\x1b[0ma\r\n"},
      {"a\r\n@PAUSE@@CLS@\r\n\r\n", "\x1b[0ma\r\n"},
      {"@CLS@a\r\n@CLS@@CLS@", "\x1b[0m\x1b[2J\x1b[1;1Ha\r\n"},
      {"a\r\n@CLS@b\r\n", "\x1b[0ma\r\nb\r\n"},
      {"@1F@a@CLS@b", "\x1b[0m\x1b[0;1;37;44ma\x1b[0m\r\n\x1b[0;1;37;44mb\x1b[0m"},
      {"a@CLS@\r\n@CLS@b", "\x1b[0ma\r\nb"},
      {"@CLS@\r\n", "\x1b[0m\x1b[2J\x1b[1;1H"},
      {"", "\x1b[0m"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RenderAnsi(ReadBbs(c.Bbs)), c.Ans) << c.Bbs;
  }
}

// The SAUCE record, field by field at the offsets of its published layout.
TEST(AnsiArt, SauceRecordNamesTheArtForViewers) {
  const std::string art = "\x1b[0mab\r\ncd\r\nef";
  const std::string sauce = AnsiSauce(art, "TODAY.BBS", "20261222");
  ASSERT_EQ(sauce.size(), 129u);
  EXPECT_EQ(sauce[0], '\x1a');
  const std::string record = sauce.substr(1);
  struct Field {
    size_t Offset;
    std::string Bytes;
  };
  const Field fields[] = {
      {0, "SAUCE00"},
      {7, "TODAY.BBS" + std::string(26, ' ')},
      {42, std::string(40, ' ')},
      {82, "20261222"},
      {90, std::string("\x0e\0\0\0", 4)},  // 14 bytes of art
      {94, "\x01\x01"},                    // character data, ANSi
      {96, std::string("\x50\0", 2)},      // 80 columns
      {98, std::string("\x03\0", 2)},      // 3 lines
      {100, std::string(4, '\0')},
      {104, "\x00\x01"},  // no comments; iCE colours
      {106, std::string("IBM VGA") + std::string(15, '\0')},
  };
  for (const Field& f : fields) {
    EXPECT_EQ(record.substr(f.Offset, f.Bytes.size()), f.Bytes) << "offset " << f.Offset;
  }
  const std::string odd = AnsiSauce("", std::string(40, 'x') + "\x1b", "20261222");
  EXPECT_EQ(odd.substr(8, 35), std::string(35, 'x'));
  EXPECT_EQ(odd.substr(99, 2), std::string(2, '\0')) << "no lines";
  EXPECT_EQ(AnsiSauce("", "a\x1b\xe9", "20261222").substr(8, 3), "a??");
}

struct ReadCase {
  const char* Name;
  std::string Bytes;
  std::string Expected;  // pieces written as T(text) C(bf) L K(cls) P N(nostop) O(nopause)
};

// Neighbouring text pieces are not joined here, so a row such as "T(a@FOO@b)" also requires the
// reader to deliver that text as one piece.
std::string Describe(const std::vector<BbsPiece>& pieces) {
  std::string out;
  for (const BbsPiece& p : pieces) {
    switch (p.Kind) {
      case BbsPieceKind::Text:
        out += "T(" + p.Text + ")";
        break;
      case BbsPieceKind::Colour:
        // Background comes first, as in the code itself, so "@1A@" reads back as C(1A). Both
        // values index a 16-character string and must lie in 0 to 15.
        out += "C(" + std::string(1, "0123456789ABCDEF"[p.Background]) +
               std::string(1, "0123456789ABCDEF"[p.Foreground]) + ")";
        break;
      case BbsPieceKind::LineEnd:
        out += "L";
        break;
      case BbsPieceKind::ClearScreen:
        out += "K";
        break;
      case BbsPieceKind::Pause:
        out += "P";
        break;
      case BbsPieceKind::NoStop:
        out += "N";
        break;
      case BbsPieceKind::NoPause:
        out += "O";
        break;
    }
  }
  return out;
}

TEST(ReadBbs, CodesAndTextTable) {
  // The rows fix two rules that are easy to break. A colour needs exactly two hex digits between
  // its signs, so "@071@" stays text. When a code is unknown, its closing "@" may still open the
  // next one: "@FOO@07@x" gives the text "@FOO", colour 07 and "x".
  const std::vector<ReadCase> cases = {
      {"colour", "@1A@x", "C(1A)T(x)"},
      {"lower-case hex", "@1a@x", "C(1A)T(x)"},
      {"bright background", "@F0@", "C(F0)"},
      {"not hex", "@0G@", "T(@0G@)"},
      {"truncated colour", "@07", "T(@07)"},
      {"three digits", "@071@", "T(@071@)"},
      {"controls", "@CLS@@PAUSE@@NOSTOP@@NOPAUSE@", "KPNO"},
      {"controls case-blind", "@cls@@Pause@", "KP"},
      {"truncated control", "@PAUSE", "T(@PAUSE)"},
      {"control without its first @", "CLS@", "T(CLS@)"},
      {"unknown code is text", "a@FOO@b", "T(a@FOO@b)"},
      {"unknown then colour", "@FOO@07@x", "T(@FOO)C(07)T(x)"},
      {"lone @", "@", "T(@)"},
      {"double @", "@@", "T(@@)"},
      {"@ before a colour", "@@07@", "T(@)C(07)"},
      {"mail address", "sysop@board.example", "T(sysop@board.example)"},
      {"CR LF", "a\r\nb", "T(a)LT(b)"},
      {"bare LF", "a\nb", "T(a)LT(b)"},
      {"bare CR dropped", "a\rb", "T(ab)"},
      {"CR at the end", "a\r", "T(a)"},
      {"empty", "", ""},
      {"code at the very end", "x@07@", "T(x)C(07)"},
  };
  for (const ReadCase& c : cases) {
    EXPECT_EQ(Describe(ReadBbs(c.Bytes)), c.Expected) << c.Name;
  }
}

TEST(TerminalWriter, ColoursResetBeforeEveryLineEnd) {
  // The input's second line has no line end, yet the output closes it with a reset and a newline.
  std::string out = RenderTerminal(ReadBbs("@1E@ab\r\ncd"), true);
  // Yellow (93, bright) on blue (44); the second line has the same colour again.
  EXPECT_EQ(out, "\x1b[0;93;44mab\x1b[0m\n\x1b[0;93;44mcd\x1b[0m\n");
}

TEST(TerminalWriter, MarkerInTheMiddleOfALineStartsAtColumnOne) {
  // The marker gets a line of its own: "ab" is ended early and "cd" starts afresh after it.
  EXPECT_EQ(RenderTerminal(ReadBbs("ab@PAUSE@cd\r\n"), false), "ab\n-- pause --\ncd\n");
}

// Invariants every output keeps whatever the input.
void ExpectSoundOutputs(const std::string& bytes, const std::string& label) {
  std::vector<BbsPiece> pieces = ReadBbs(bytes);
  std::string ans = RenderAnsi(pieces);
  for (size_t i = 0; i < ans.size(); ++i) {
    auto code = static_cast<unsigned char>(ans[i]);
    if (code == 27) {
      // Escape may appear just as the start of a "[" sequence, so an escape byte from the file
      // cannot pass through raw.
      ASSERT_TRUE(i + 1 < ans.size() && ans[i + 1] == '[') << label;
    } else if (code == '\r') {
      ASSERT_TRUE(i + 1 < ans.size() && ans[i + 1] == '\n') << label;
    } else if (code == '\n') {
      // Together with the check on CR above, this allows the two bytes as a pair and rejects
      // either one alone.
      ASSERT_TRUE(i > 0 && ans[i - 1] == '\r') << label;
    } else {
      ASSERT_TRUE(code >= 32 && code != 127) << label << " byte " << int(code);
    }
  }
  std::string html = RenderHtml(pieces, "x");
  size_t open = 0;
  size_t close = 0;
  for (size_t at = html.find("<span"); at != std::string::npos; at = html.find("<span", at + 1))
    ++open;
  for (size_t at = html.find("</span>"); at != std::string::npos; at = html.find("</span>", at + 1))
    ++close;
  ASSERT_EQ(open, close) << label;
  // Without our own tags and entities, no '<', '>' or '&' of the file is left.
  std::string body = html.substr(html.find("<body>"));
  for (const char* ours : {"<body>", "</body>", "</html>", "<pre class=\"screen\">", "</pre>",
                           "</span>", "&amp;", "&lt;", "&gt;", "&quot;", "&#39;"}) {
    for (size_t at = body.find(ours); at != std::string::npos; at = body.find(ours)) {
      body.erase(at, std::string(ours).size());
    }
  }
  for (size_t at = body.find("<span class=\"f"); at != std::string::npos;
       at = body.find("<span class=\"f")) {
    // Erases a fixed length, which fits because both classes end in one hex digit. A longer tag
    // would leave its ">" behind and fail the check below.
    body.erase(at, std::string("<span class=\"f0 b0\">").size());
  }
  ASSERT_EQ(body.find_first_of("<>&"), std::string::npos) << label << ": " << body;
  for (bool colour : {true, false}) {
    std::string term = RenderTerminal(pieces, colour);
    for (size_t i = 0; i < term.size(); ++i) {
      auto code = static_cast<unsigned char>(term[i]);
      if (code == 27) {
        // In the plain form the flag is false, so any escape at all fails here.
        ASSERT_TRUE(colour && i + 1 < term.size() && term[i + 1] == '[') << label;
      } else if (code < 32) {
        ASSERT_EQ(code, '\n') << label << " byte " << int(code);
      }
    }
    // Input without visible content may give empty output; anything else has to end its last line.
    if (!term.empty()) {
      ASSERT_EQ(term.back(), '\n') << label;
    }
  }
}

TEST(BbsRenderMalformed, EverySingleByteAndPair) {
  for (int a = 0; a < 256; ++a) {
    ExpectSoundOutputs(std::string(1, static_cast<char>(a)), "byte " + std::to_string(a));
    for (int b = 0; b < 256; b += 1) {
      std::string pair = {static_cast<char>(a), static_cast<char>(b)};
      // Puts the two bytes inside a code's signs and then again as text: 0 and 7 give "@07@07", a
      // colour followed by the text "07".
      std::vector<BbsPiece> pieces = ReadBbs("@" + pair + "@" + pair);
      // For the pairs the results are dropped; the point is that reading and rendering all 65,536
      // of them finishes without a crash.
      RenderAnsi(pieces);
      RenderHtml(pieces, pair);
      RenderTerminal(pieces, true);
    }
  }
}

TEST(BbsRenderMalformed, SampleCutAtEveryLength) {
  std::string sample = SampleBulletin();
  // Runs from the empty text to the whole sample, so cuts fall inside codes and between CR and LF
  // too.
  for (size_t length = 0; length <= sample.size(); ++length) {
    ExpectSoundOutputs(sample.substr(0, length), "cut at " + std::to_string(length));
  }
}

TEST(BbsRenderMalformed, RandomBytesRichInCodes) {
  // The fixed seed gives the same bytes on each run, so the round number in a failure is enough to
  // find its input again.
  std::mt19937 random(20261222);
  // "@" is listed four times to make it more frequent, and the letters are those of the control
  // words, so whole and broken codes turn up often.
  const std::string alphabet = "@@@@0123456789ABCDEFabcdefCLSPAUENOT\r\n<>&\"'\x1b\x07\x1a\xff";
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    size_t length = random() % 64;
    for (size_t i = 0; i < length; ++i) {
      // About one byte in four is drawn from all 256 values, the others from the alphabet.
      bytes += (random() % 4 == 0) ? static_cast<char>(random() % 256)
                                   : alphabet[random() % alphabet.size()];
    }
    ExpectSoundOutputs(bytes, "round " + std::to_string(round));
  }
}

TEST(BbsRenderMalformed, AllBytesShowAsGlyphsInTheTerminal) {
  std::string all;
  for (int c = 0; c < 256; ++c) {
    // CR and LF act on lines and "@" can open a code, so they are left out; the other 253 bytes
    // should all stay on one line.
    if (c != '\r' && c != '\n' && c != '@') all += static_cast<char>(c);
  }
  std::string text = RenderTerminal(ReadBbs(all), false);
  // ESC, BEL and the other controls are shown by their glyphs, never sent.
  EXPECT_NE(text.find("\u2190"), std::string::npos);  // 27
  EXPECT_NE(text.find("\u2022"), std::string::npos);  // 7
  EXPECT_EQ(text.back(), '\n');
  // The one newline is the closing one, so no control byte was taken for a line break.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

// The terminal form's colour sequences as the Win32 console takes them: each
// of the 16 PC colours as foreground on each as background, through the
// terminal writer and the console's splitter, comes back as the same pair.
TEST(TerminalWriter, ColoursReachAConsoleAsThePcColours) {
  for (int foreground = 0; foreground < 16; ++foreground) {
    for (int background = 0; background < 16; ++background) {
      TerminalWriter writer(/*colour=*/true);
      BbsPiece colour;
      colour.Kind = BbsPieceKind::Colour;
      colour.Foreground = foreground;
      colour.Background = background;
      BbsPiece text;
      text.Text = "x";
      writer.Piece(colour);
      AnsiSplitter splitter;
      const std::vector<AnsiStep> steps = splitter.Split(writer.Piece(text));
      ASSERT_EQ(steps.size(), 2u);
      EXPECT_EQ(steps[0].Kind, AnsiStepKind::Colours);
      EXPECT_EQ(steps[0].Foreground, foreground) << foreground << " on " << background;
      EXPECT_EQ(steps[0].Background, background) << foreground << " on " << background;
      EXPECT_FALSE(steps[0].Reverse);
      EXPECT_EQ(steps[1].Text, "x");
    }
  }
}

}  // namespace
}  // namespace visitlog::viewer
