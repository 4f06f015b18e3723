// The command line: splitting into arguments, parsing into RunOptions, the
// help lines, the numbered command-line errors and the conference bound.
//
// On this host the command line arrives as argv words; they are joined with
// single blanks to give the one line that is parsed here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/run_options.h"

namespace visitlog {

inline constexpr int kMaxArguments = 10;

// The command-line errors by their numbers, which index the messages; 0 is
// no error (and the message of a number outside the list).
enum CommandLineError : int {
  kNoCommandLineError = 0,
  kTooManyArgumentsError = 1,
  kBulletinSwitchRepeatError = 2,
  kDisplaySwitchRepeatError = 3,
  kLocalOptionRepeatError = 4,
  kRestrictOptionRepeatError = 5,
  kSysopOptionRepeatError = 6,
  kConferenceRepeatError = 7,
  kSecondNameError = 8,
  kBothDirectoriesError = 9,
  kNameMissingError = 10,
  kBadNameError = 11,
  kConferenceTooHighError = 12,
  kQuietOptionRepeatError = 13,
  kKillOptionRepeatError = 14,
  kPostOptionRepeatError = 15,
};

struct SplitResult {
  std::vector<std::string> Arguments;
  bool TooMany = false;  // an eleventh argument would start
};

// The line as parsed: letters a to z upper-cased, leading blanks removed.
std::string PrepareCommandLine(std::string_view rawLine);
// True for an empty line (blanks only) or exactly "?", "/?" or "-?".
bool IsHelpRequest(std::string_view preparedLine);

SplitResult SplitArguments(std::string_view line);
// Fills options and returns 0, or returns the first CommandLineError (all but 12).
int ParseCommandLine(std::string_view preparedLine, RunOptions* options);
bool IsNameCharacter(unsigned char code);
// 0, or kConferenceTooHighError when the conference is above the board's
// highest or above 1000.
int CheckConferenceBound(int16_t conference, int16_t highestConference);

std::string_view CommandLineMessage(int number);
// The help lines below the banner, in code page 437.
const std::vector<std::string>& HelpLines();

[[noreturn]] void ShowHelp();
[[noreturn]] void ShowCommandLineError(int number, std::string_view preparedLine);

}  // namespace visitlog
