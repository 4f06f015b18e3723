#include "platform/command_line_text_win32.h"

#include <windows.h>

#include "platform/command_line_text.h"
#include "platform/wide_text_win32.h"

namespace visitlog {

namespace {

// Where the program name ends in the raw command line, by the rule Windows
// itself uses for it: a quoted name ends at the closing quote, any other at
// the first blank or tab. Then the blanks and tabs before the first word.
size_t ArgumentsStart(std::wstring_view line) {
  size_t at = 0;
  if (!line.empty() && line[0] == L'"') {
    size_t close = line.find(L'"', 1);
    at = close == std::wstring_view::npos ? line.size() : close + 1;
  } else {
    while (at < line.size() && line[at] != L' ' && line[at] != L'\t') ++at;
  }
  while (at < line.size() && (line[at] == L' ' || line[at] == L'\t')) ++at;
  return at;
}

}  // namespace

std::string ArgumentsOfCommandLine(std::wstring_view line) {
  return WideToHostText(line.substr(ArgumentsStart(line)));
}

std::vector<std::string> WordsOfCommandLine(std::wstring_view line) {
  // The C runtime's rule, by hand: CommandLineToArgvW would bring in a
  // library (shell32) the programs do not otherwise need.
  std::vector<std::string> words;
  std::wstring word;
  bool inWord = false;
  bool quoted = false;
  size_t at = ArgumentsStart(line);
  while (at < line.size()) {
    const wchar_t c = line[at];
    if (!quoted && (c == L' ' || c == L'\t')) {
      if (inWord) words.push_back(WideToHostText(word));
      word.clear();
      inWord = false;
      ++at;
      continue;
    }
    inWord = true;
    if (c == L'\\') {
      // Backslashes are themselves, unless a quote follows them: then each
      // pair is one backslash, and an odd one makes the quote a character.
      size_t backslashes = 0;
      while (at < line.size() && line[at] == L'\\') {
        ++backslashes;
        ++at;
      }
      if (at < line.size() && line[at] == L'"') {
        word.append(backslashes / 2, L'\\');
        if (backslashes % 2 == 1) {
          word += L'"';
          ++at;
        }
      } else {
        word.append(backslashes, L'\\');
      }
    } else if (c == L'"') {
      // Within quotes, two quotes are one quote character.
      if (quoted && at + 1 < line.size() && line[at + 1] == L'"') {
        word += L'"';
        at += 2;
      } else {
        quoted = !quoted;
        ++at;
      }
    } else {
      word += c;
      ++at;
    }
  }
  if (inWord) words.push_back(WideToHostText(word));
  return words;
}

std::string CommandLineText(int /*argc*/, char** /*argv*/) {
  return ArgumentsOfCommandLine(GetCommandLineW());
}

std::vector<std::string> CommandLineWords(int /*argc*/, char** /*argv*/) {
  return WordsOfCommandLine(GetCommandLineW());
}

}  // namespace visitlog
