/*
 * Gives whole command lines to ArgumentsOfCommandLine and compares what is left after the program
 * name byte for byte: blanks directly behind the name go, while later blanks, trailing ones and
 * quotes stay.
 */
#include "platform/command_line_text_win32.h"

#include <gtest/gtest.h>

#include <string>

namespace visitlog {
namespace {

TEST(CommandLineTextWin32Test, TheTextAfterTheProgramNameAsTyped) {
  struct Case {
    const wchar_t* Line;
    std::string Expected;
  };
  // A closing quote ends the program name even with no blank behind it.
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

}  // namespace
}  // namespace visitlog
