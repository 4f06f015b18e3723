/*
 * Feeds whole Windows command lines to the two ways of taking them apart: ArgumentsOfCommandLine
 * keeps the text after the program name as one string, and WordsOfCommandLine cuts it into words.
 * Both drop the program name and give code page 437 bytes.
 */
#include "platform/command_line_text_win32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace visitlog {
namespace {

TEST(CommandLineTextWin32Test, TheTextAfterTheProgramNameAsTyped) {
  struct Case {
    const wchar_t* Line;
    std::string Expected;
  };
  // The closing quote alone ends a quoted program name, so TODAY may follow with no blank. Blanks
  // before the first argument go; later ones stay.
  const Case cases[] = {
      {L"visitlog.exe TODAY -p", "TODAY -p"},
      {L"C:\\WC\\VISITLOG.EXE  TODAY   -P -E ", "TODAY   -P -E "},
      {L"\"C:\\Program Files\\VISITLOG\\visitlog.exe\" TODAY", "TODAY"},
      {L"\"C:\\Program Files\\VISITLOG\\visitlog.exe\"TODAY", "TODAY"},
      {L"visitlog \"TODAY\" -p", "\"TODAY\" -p"},
      {L"visitlog\tTODAY", "TODAY"},
      {L"visitlog", ""},
      {L"visitlog   ", ""},
      {L"visitlog CAF\u00C9", "CAF\x90"},  // code page 437 bytes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArgumentsOfCommandLine(c.Line), c.Expected);
  }
}

TEST(CommandLineTextWin32Test, WordsSplitAsWindowsProgramsSplitThem) {
  struct Case {
    const wchar_t* Line;
    std::vector<std::string> Expected;
  };
  const Case cases[] = {
      {L"bbsview.exe TODAY.BBS -o out.html", {"TODAY.BBS", "-o", "out.html"}},
      {L"\"C:\\Program Files\\VISITLOG\\bbsview.exe\" \"C:\\WC\\MY BULLETINS\\TODAY.BBS\"",
       {"C:\\WC\\MY BULLETINS\\TODAY.BBS"}},
      {L"bbsview  a\tb  ", {"a", "b"}},
      {L"bbsview \"say \\\"hi\\\"\"", {"say \"hi\""}},
      {L"bbsview C:\\WC\\", {"C:\\WC\\"}},
      {L"bbsview \"C:\\WC\\\\\" x", {"C:\\WC\\", "x"}},  // an even run: the quote closes
      {L"bbsview a\"b c\"d \"\"", {"ab cd", ""}},
      {L"bbsview \"a \"\"b\"\"\"", {"a \"b\""}},
      {L"bbsview", {}},
      {L"", {}},
      {L"bbsview CAF\u00C9.BBS \u20AC", {"CAF\x90.BBS", "?"}},  // code page 437 bytes
  };
  int number = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(WordsOfCommandLine(c.Line), c.Expected) << "case " << number++;
  }
}

}  // namespace
}  // namespace visitlog
