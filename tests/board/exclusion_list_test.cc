// The exclusion list from VISITLOG.NOT files written by the test.
#include "board/exclusion_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/file_names.h"
#include "board/board_tree.h"

namespace visitlog {
namespace {

// Stored entries have this fixed width: shorter ones are filled with blanks, longer ones cut.
constexpr size_t kWidth = 27;

// Brings an expected text to the stored form. An empty text becomes 27 blanks, which is how an
// empty line is stored.
std::string Padded(const std::string& text) {
  std::string out = text;
  out.resize(kWidth, ' ');
  return out;
}

// FileText is the file byte for byte, line ends included; Expected lists the entries in file
// order, already trimmed and upper-cased.
struct ListCase {
  const char* Label;
  std::string FileText;
  std::vector<std::string> Expected;  // before padding to 27
};

// Numbers the lines from 1: two lines with the stem "N:" give N:1 and N:2, each ended by CR LF.
std::string Lines(int count, const std::string& stem) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += stem + std::to_string(i) + "\r\n";
  return text;
}

// The same numbered texts as Lines, without line ends, to serve as the expected entries.
std::vector<std::string> Entries(int count, const std::string& stem) {
  std::vector<std::string> entries;
  for (int i = 1; i <= count; ++i) entries.push_back(stem + std::to_string(i));
  return entries;
}

// Exactly 40 characters, of which the first 27 end at the letter Y. It must stand before the case
// table, which uses it while being initialized.
const std::string k40 = "U:ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789AB";

// The order of the reader's steps matters here. The comment test comes before trimming, so "
// ;U:JOHN" is an entry and not a comment. Trimming comes before the cut: with four blanks in
// front, cutting first would leave only 23 characters of the name.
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
       // 25 P: entries leave 25 of the 50 places, so only the first 25 of the 30 U: lines fit. If
       // the three comment lines took places, the list would stop at U:22.
       std::vector<std::string> e = Entries(25, "P:");
       for (const std::string& u : Entries(25, "U:")) e.push_back(u);
       return e;
     }()},
};

class LoadExclusionListTest : public boardtest::BoardTreeTest,
                              public ::testing::WithParamInterface<ListCase> {};

TEST_P(LoadExclusionListTest, StoresEntryLinesInFileOrder) {
  const ListCase& c = GetParam();
  WriteHome("VISITLOG.NOT", c.FileText);
  ExclusionList list = LoadExclusionList(LoadFileNames());
  // An assertion that ends the test, because the loop below indexes the entries by the expected
  // count.
  ASSERT_EQ(list.Count, static_cast<int16_t>(c.Expected.size()));
  for (size_t i = 0; i < c.Expected.size(); ++i) {
    EXPECT_EQ(list.Entries[i], Padded(c.Expected[i])) << "entry " << i + 1;
  }
  EXPECT_EQ(Out, "");
}

INSTANTIATE_TEST_SUITE_P(Files, LoadExclusionListTest, ::testing::ValuesIn(kListCases));

// For tests without a case table; a parameter exists only inside TEST_P.
class ExclusionListTest : public boardtest::BoardTreeTest {};

TEST_F(ExclusionListTest, UnreadableFileLeavesTheListEmptySilently) {
  // Missing.
  ExclusionList list = LoadExclusionList(LoadFileNames());
  EXPECT_EQ(list.Count, 0);
  // A directory where the file should be: the open fails.
  tools::MakeDirectories(Home() + "/VISITLOG.NOT");
  list = LoadExclusionList(LoadFileNames());
  EXPECT_EQ(list.Count, 0);
  // Out is not cleared between the two loads, so this one check covers both.
  EXPECT_EQ(Out, "") << "no message";
}

TEST_F(ExclusionListTest, SaysWhatKeptAListThatIsThereFromBeingRead) {
  // Starts non-empty to show that the load clears the text even when there is no file to read.
  std::string notRead = "stale";
  ExclusionList list = LoadExclusionList(LoadFileNames(), &notRead);
  EXPECT_EQ(notRead, "") << "a missing list is no failure";
  tools::MakeDirectories(Home() + "/VISITLOG.NOT");
  list = LoadExclusionList(LoadFileNames(), &notRead);
  // A failed read still returns a usable, empty list; the reason travels only through notRead.
  EXPECT_EQ(list.Count, 0);
  // The host path (in the host's own spelling) and the host's reason.
  EXPECT_NE(notRead.find("VISITLOG.NOT: "), std::string::npos) << notRead;
  EXPECT_EQ(Out, "") << "told to the sysop at the run's end, not on the console";
}

}  // namespace
}  // namespace visitlog
