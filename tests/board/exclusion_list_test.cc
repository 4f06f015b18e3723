// The exclusion list from VISITLOG.NOT files written by the test.
#include "board/exclusion_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/file_names.h"
#include "board/board_tree.h"

namespace visitlog {
namespace {

// Width at which stored entries are compared in these tests; longer expected texts are cut to it
// and shorter ones filled with blanks.
constexpr size_t kWidth = 27;

// The resize works both ways: "N:3" gains 24 blanks, while a text over 27 characters silently
// loses its tail.
std::string Padded(const std::string& text) {
  std::string out = text;
  out.resize(kWidth, ' ');
  return out;
}

struct ListCase {
  const char* Label;
  std::string FileText;
  std::vector<std::string> Expected;  // before padding to 27
};

// Numbers run from 1 and are not zero-padded: a count of 2 with stem "N:" gives "N:1" and "N:2",
// each ended by CR LF.
std::string Lines(int count, const std::string& stem) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += stem + std::to_string(i) + "\r\n";
  return text;
}

// Numbers its texts as Lines does but without line ends, so Entries(50, stem) is what the first 50
// lines of Lines(60, stem) must load as.
std::vector<std::string> Entries(int count, const std::string& stem) {
  std::vector<std::string> entries;
  for (int i = 1; i <= count; ++i) entries.push_back(stem + std::to_string(i));
  return entries;
}

// 2 + 26 + 10 + 2 = 40 characters. The case that uses it puts four blanks in front, so cutting to
// 27 before trimming would keep only 23 of these characters instead of 27.
const std::string k40 = "U:ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789AB";

// Built at start-up from k40 and the helpers above. Initialisation within one source file follows
// the order of definition, so k40 must stay above this table.
const ListCase kListCases[] = {
    {"only comments", ";a\r\n'b\r\n#c\r\n*d\r\n:e\r\n", {}},
    {"empty file", "", {}},
    {"comment marks count only in the very first column",
     "  ;U:JOHN\r\n;U:JANE\r\n #x\r\n\tU:TAB\r\n",
     {";U:JOHN", "#X", "\tU:TAB"}},
    {"upper-casing a to z only",
     "u:john doe\r\np:guest\r\nu:jos\x82 m\xfcller{}\r\n",
     {"U:JOHN DOE", "P:GUEST", "U:JOS\x82 M\xfcLLER{}"}},
    {"leading blanks removed, trailing kept", "  N:3\r\n   u:a b  \r\n", {"N:3", "U:A B  "}},
    {"an empty line is an entry", "U:A\r\n\r\n;c\r\nU:B\r\n", {"U:A", "", "U:B"}},
    {"40 characters are cut to 27 after trimming", "    " + k40 + "\r\n", {k40.substr(0, kWidth)}},
    {"LF endings and no final line end", "U:A\nU:B", {"U:A", "U:B"}},
    {"a file that ends with Ctrl-Z", "U:A\r\nU:B\r\n\x1a", {"U:A", "U:B"}},
    {"nothing after Ctrl-Z is read", "U:A\r\nU:B\x1aU:C\r\n", {"U:A", "U:B"}},
    {"the 51st entry and after are ignored", Lines(60, "N:"), Entries(50, "N:")},
    {"comments use up no places",
     ";head\r\n" + Lines(25, "P:") + "#mid\r\n*mid\r\n" + Lines(30, "U:"),
     [] {
       // The file has 25 "P:" and 30 "U:" lines, and the limit of 50 leaves room for U:1 to U:25.
       // If the three comment lines took places, the list would end at U:22.
       std::vector<std::string> e = Entries(25, "P:");
       for (const std::string& u : Entries(25, "U:")) e.push_back(u);
       return e;
     }()},
};

// The board fixture is the only test base here; WithParamInterface adds just the parameter, where
// TestWithParam would bring in a second ::testing::Test.
class LoadExclusionListTest : public boardtest::BoardTreeTest,
                              public ::testing::WithParamInterface<ListCase> {};

TEST_P(LoadExclusionListTest, StoresEntryLinesInFileOrder) {
  const ListCase& c = GetParam();
  WriteHome("VISITLOG.NOT", c.FileText);
  ExclusionList list = LoadExclusionList(LoadFileNames());
  // A wrong count stops the test here, before the loop compares entries that may not have been
  // loaded.
  ASSERT_EQ(list.Count, static_cast<int16_t>(c.Expected.size()));
  for (size_t i = 0; i < c.Expected.size(); ++i) {
    EXPECT_EQ(list.Entries[i], Padded(c.Expected[i])) << "entry " << i + 1;
  }
  EXPECT_EQ(Out, "");
}

INSTANTIATE_TEST_SUITE_P(Files, LoadExclusionListTest, ::testing::ValuesIn(kListCases));

// A text as UTF-16 bytes behind their byte-order mark, as an editor saves it.
std::string Utf16(std::u16string_view text, bool bigEndian) {
  // The mark is U+FEFF written in the text's own byte order, which is how a reader tells the two
  // orders apart.
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  // Works on 16-bit units, not characters: one beyond the BMP arrives as two surrogate units, and
  // each is written in the chosen byte order.
  for (char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    // The braced list makes a string of exactly two bytes, so a zero high byte is kept: U+00FC
    // becomes FC 00 in little-endian order and 00 FC in big-endian.
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

struct EncodingCase {
  const char* Label;
  std::string FileText;
  ExclusionEncoding Encoding;
  std::vector<std::string> Expected;  // code page 437, before padding to 27
  std::vector<int> Unmatchable;       // the entries (from 0) that match nobody
};

// 32 characters in 62 bytes. A cut at 27 characters leaves "U:" and 25 umlauts, while a cut at 27
// bytes would stop in the middle of the thirteenth.
const std::string k30Umlauts = [] {
  std::string text = "U:";
  for (int i = 0; i < 30; ++i) text += "\xc3\xbc";  // u with two dots in UTF-8
  return text;
}();

// Unmatchable positions count stored entries, not file lines: in the UTF-16LE case the comment is
// skipped, so U+0130 on the fourth line is entry 2. Each character without a code page 437 byte
// becomes one "?", even when it took two UTF-16 units, as in "U:A?B".
const EncodingCase kEncodingCases[] = {
    {"code page 437 as before",
     "u:m\x81ller\r\n;x\r\nN:2\r\n",
     ExclusionEncoding::Cp437,
     {"U:M\x81LLER", "N:2"},
     {}},
    {"plain ASCII is code page 437",
     "U:JOHN DOE\r\n",
     ExclusionEncoding::Cp437,
     {"U:JOHN DOE"},
     {}},
    {"UTF-8 without a mark",
     "u:m\xc3\xbcller\r\nU:\xc3\x84RGER\r\n",
     ExclusionEncoding::Utf8,
     {"U:M\x81LLER", "U:\x8eRGER"},
     {}},
    {"UTF-8 with a mark: the mark is no part of the first entry",
     "\xEF\xBB\xBFu:john doe\r\nN:3\r\n",
     ExclusionEncoding::Utf8WithMark,
     {"U:JOHN DOE", "N:3"},
     {}},
    {"UTF-8 with a mark: a first comment stays a comment",
     "\xEF\xBB\xBF; kept out\r\nU:M\xc3\xbcLLER\r\n",
     ExclusionEncoding::Utf8WithMark,
     {"U:M\x81LLER"},
     {}},
    {"one line not UTF-8 makes the file code page 437",
     "U:M\xc3\xbcLLER\r\nU:M\x81LLER\r\n",
     ExclusionEncoding::Cp437,
     {"U:M\xc3\xbcLLER", "U:M\x81LLER"},
     {}},
    {"a comment not UTF-8 counts too",
     "; M\x81LLER\r\nU:M\xc3\xbcLLER\r\n",
     ExclusionEncoding::Cp437,
     {"U:M\xc3\xbcLLER"},
     {}},
    {"UTF-8 cut after 27 characters, not bytes",
     k30Umlauts + "\r\n",
     ExclusionEncoding::Utf8,
     {"U:" + std::string(25, '\x81')},
     {}},
    {"UTF-16LE with a mark",
     Utf16(u"u:M\u00fcller\r\n;x\r\n  N:2\r\nU:\u0130\r\n", false),
     ExclusionEncoding::Utf16Le,
     {"U:M\x81LLER", "N:2", "U:?"},
     {2}},
    {"UTF-16BE with a mark, LF endings and no last line end",
     Utf16(u"U:\u00c4RGER\nP:GUEST", true),
     ExclusionEncoding::Utf16Be,
     {"U:\x8eRGER", "P:GUEST"},
     {}},
    {"UTF-16 with a character beyond the BMP",
     Utf16(u"U:A\U0001F600B\r\nU:C\r\n", false),
     ExclusionEncoding::Utf16Le,
     {"U:A?B", "U:C"},
     {0}},
    {"UTF-16: a line of 60 characters is cut to 27",
     Utf16(std::u16string(60, u'x') + u"\r\n", false),
     ExclusionEncoding::Utf16Le,
     std::vector<std::string>(1, std::string(27, 'X')),
     {}},
    {"letters code page 437 lacks match nobody",
     "U:\xc5\x81ukasz\r\nU:Jan\r\nU:Jos\xc3\xa9 M\xc3\xbcller \xc5\x81\r\n",
     ExclusionEncoding::Utf8,
     {"U:?UKASZ", "U:JAN", "U:JOS\x82 M\x81LLER ?"},
     {0, 2}},
};

class ExclusionEncodingTest : public boardtest::BoardTreeTest,
                              public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(ExclusionEncodingTest, ReadsTheFileAsItsEditorSavedIt) {
  const EncodingCase& c = GetParam();
  SCOPED_TRACE(c.Label);
  WriteHome("VISITLOG.NOT", c.FileText);
  const ExclusionList list = LoadExclusionList(LoadFileNames());
  EXPECT_EQ(list.Encoding, c.Encoding);
  ASSERT_EQ(list.Count, static_cast<int16_t>(c.Expected.size()));
  for (size_t i = 0; i < c.Expected.size(); ++i) {
    EXPECT_EQ(list.Entries[i], Padded(c.Expected[i])) << "entry " << i + 1;
    // Looked up for every entry, so the test also fails when an entry that can match is flagged.
    const bool unmatchable = std::find(c.Unmatchable.begin(), c.Unmatchable.end(),
                                       static_cast<int>(i)) != c.Unmatchable.end();
    EXPECT_EQ(list.Unmatchable[i], unmatchable) << "entry " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ExclusionEncodingTest, ::testing::ValuesIn(kEncodingCases));

class ExclusionListTest : public boardtest::BoardTreeTest {};

// 60 lines of UTF-16: the first 50 are the list.
TEST_F(ExclusionListTest, AUtf16FileKeepsItsFirstFiftyEntries) {
  std::u16string text;
  for (int i = 1; i <= 60; ++i) {
    // The text is plain ASCII, so widening each char gives its UTF-16 unit directly.
    for (char ch : "N:" + std::to_string(i)) text += static_cast<char16_t>(ch);
    text += u"\r\n";
  }
  WriteHome("VISITLOG.NOT", Utf16(text, false));
  const ExclusionList list = LoadExclusionList(LoadFileNames());
  ASSERT_EQ(list.Count, 50);
  EXPECT_EQ(list.Entries[0], Padded("N:1"));
  // Index 49 is the fiftieth entry. A list that kept the last fifty lines instead would start at
  // N:11 and end at N:60.
  EXPECT_EQ(list.Entries[49], Padded("N:50"));
}

// The missing-file half has to come first, because the directory made afterwards stays in the
// board tree for the rest of the test.
TEST_F(ExclusionListTest, UnreadableFileLeavesTheListEmptySilently) {
  // Missing.
  ExclusionList list = LoadExclusionList(LoadFileNames());
  EXPECT_EQ(list.Count, 0);
  // A directory where the file should be: the open fails.
  tools::MakeDirectories(Home() + "/VISITLOG.NOT");
  list = LoadExclusionList(LoadFileNames());
  EXPECT_EQ(list.Count, 0);
  EXPECT_EQ(Out, "") << "no message";
}

TEST_F(ExclusionListTest, SaysWhatKeptAListThatIsThereFromBeingRead) {
  // A non-empty start value shows that the call itself clears the text when the list is merely
  // missing.
  std::string notRead = "stale";
  ExclusionList list = LoadExclusionList(LoadFileNames(), &notRead);
  EXPECT_EQ(notRead, "") << "a missing list is no failure";
  tools::MakeDirectories(Home() + "/VISITLOG.NOT");
  // The text is empty by now, so whatever is found in it below was put there by this call.
  list = LoadExclusionList(LoadFileNames(), &notRead);
  EXPECT_EQ(list.Count, 0);
  // The host path (in the host's own spelling) and the host's reason.
  EXPECT_NE(notRead.find("VISITLOG.NOT: "), std::string::npos) << notRead;
  EXPECT_EQ(Out, "") << "told to the sysop at the run's end, not on the console";
}

}  // namespace
}  // namespace visitlog
