/*
 * Turns the raw command line into run options, or into a numbered error with its message. The line
 * is upper-cased first, because the later comparisons know capitals alone; then it is tested for a
 * help request, split into arguments and parsed. Errors travel as plain numbers, 0 meaning none,
 * and the first one found wins. The conference bound is a separate, later step, since the board's
 * highest conference is not known until its configuration has been read. The two Show functions
 * print and end the run, so their callers have no path for coming back.
 */
#include "run/command_line.h"

#include "base/error_handling.h"
#include "base/text_rules.h"
#include "console/report_screen.h"
#include "platform/console.h"

namespace visitlog {

namespace {

// Indexed by CommandLineError.
constexpr std::string_view kCommandLineMessages[] = {
    "UNDEFINED ERROR",
    "Too many arguments on command-line",
    "Too many occurences of /B switch",
    "Too many occurences of /D switch",
    "Too many occurences of -L option",
    "Too many occurences of -R option",
    "Too many occurences of -S option",
    "Too many occurences of -C option",
    "Too many Display Files on command line",
    "Switch /B and /D cannot appear both",
    "Display File name missing",
    "Display File name is NOT a valid DOS name",
    "Conference number too high",
    "Too many occurences of -Q option",
    "Too many occurences of -K option",
    "Too many occurences of -P option",
};
// Ties the table's length to the last error number; an error added after that one must be named
// here as well. The order of the messages is not checked.
static_assert(std::size(kCommandLineMessages) == kPostOptionRepeatError + 1,
              "one message for every command-line error");

struct SwitchRow {
  char Letter;
  bool RunOptions::*Field;
  CommandLineError RepeatError;
};

// A switch is known by its one letter, so /BULLETIN counts as /B. -C: is parsed apart because it
// carries a value.
constexpr SwitchRow kSwitchTable[] = {
    {'B', &RunOptions::UseBulletinDir, kBulletinSwitchRepeatError},
    {'D', &RunOptions::UseDisplayDir, kDisplaySwitchRepeatError},
    {'K', &RunOptions::DeleteDropFile, kKillOptionRepeatError},
    {'L', &RunOptions::IncludeLocal, kLocalOptionRepeatError},
    {'P', &RunOptions::PostDroppedCarrier, kPostOptionRepeatError},
    {'Q', &RunOptions::Quiet, kQuietOptionRepeatError},
    {'R', &RunOptions::RestrictToNode, kRestrictOptionRepeatError},
    {'S', &RunOptions::IncludeSysop, kSysopOptionRepeatError},
};

constexpr int kHighestAllowedConference = 1000;

bool IsSwitchMark(char c) {
  return c == '/' || c == '-';
}
bool IsSeparator(char c) {
  return c == ' ' || c == '\t';
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

std::string PrepareCommandLine(std::string_view rawLine) {
  return UpperCase(LeftTrimBlanks(rawLine));
}

// The match is exact: "/? " with a trailing blank is parsed as a display name and ends in error
// 11, as the slash is no name character.
bool IsHelpRequest(std::string_view preparedLine) {
  // "/?" and "-?" are how DOS and Windows programs are asked for their help.
  return preparedLine.empty() || preparedLine == "?" || preparedLine == "/?" ||
         preparedLine == "-?";
}

SplitResult SplitArguments(std::string_view line) {
  SplitResult result;
  bool inArgument = false;
  for (char c : line) {
    if (IsSeparator(c)) {
      inArgument = false;
      continue;
    }
    // A switch mark starts a new argument even without a blank before it: "TODAY/B-L" gives TODAY,
    // /B and -L, and a hyphen inside a name cuts the name in two.
    if (!inArgument || IsSwitchMark(c)) {
      // Tested before an argument is started, so ten pass and the start of an eleventh stops the
      // split.
      if (result.Arguments.size() == kMaxArguments) {
        result.TooMany = true;
        return result;
      }
      result.Arguments.emplace_back();
      inArgument = true;
    }
    result.Arguments.back().push_back(c);
  }
  return result;
}

// Expects a line from PrepareCommandLine. On an error the options stay partly filled, so the
// caller must not use them.
int ParseCommandLine(std::string_view preparedLine, RunOptions* options) {
  *options = RunOptions{};
  SplitResult split = SplitArguments(preparedLine);
  if (split.TooMany) return kTooManyArgumentsError;

  for (const std::string& argument : split.Arguments) {
    const SwitchRow* matched = nullptr;
    if (argument.size() >= 2 && IsSwitchMark(argument[0])) {
      for (const SwitchRow& row : kSwitchTable) {
        if (argument[1] == row.Letter) matched = &row;
      }
    }
    if (matched != nullptr) {
      // The flag doubles as the mark that the switch was seen: a second /B finds it set and gives
      // error 2.
      if (options->*(matched->Field)) return matched->RepeatError;
      options->*(matched->Field) = true;
      continue;
    }
    if (argument.size() >= 3 && IsSwitchMark(argument[0]) && argument[1] == 'C' &&
        argument[2] == ':') {
      // Conference 0 can be asked for by number, so a separate flag tells a repeat: "-C:0 -C:0" is
      // error 7.
      if (options->ConferenceGiven) return kConferenceRepeatError;
      options->ConferenceGiven = true;
      // A number beyond the 16-bit range is held at the range's end, which
      // the conference bound then refuses with error 12.
      options->Conference = RoundToInt16(NumberFromText(std::string_view(argument).substr(3)));
      continue;
    }
    // An argument that matched no switch is taken as the display name, so a mistyped switch after
    // a name is reported as a second name.
    if (!options->DisplayName.empty()) return kSecondNameError;
    options->DisplayName = argument;
  }

  if (options->UseBulletinDir && options->UseDisplayDir) return kBothDirectoriesError;
  // Set after the conflict test, or a plain /B would clash with the default.
  if (!options->UseBulletinDir) options->UseDisplayDir = true;
  if (options->DisplayName.empty()) return kNameMissingError;

  std::string name = options->DisplayName;
  // The suffix goes before the cut to eight: TODAY.BBS becomes TODAY, whereas cutting first would
  // leave TODAY.BB, which the dot makes invalid. Characters past the eighth are dropped unchecked.
  if (EndsWith(name, ".BBS")) name.resize(name.size() - 4);
  if (EndsWith(name, ".")) name.resize(name.size() - 1);
  if (name.size() > 8) name.resize(8);
  // A name the clean-up empties (".BBS", ".") would make a file named ".BBS".
  if (name.empty()) return kNameMissingError;
  for (char c : name) {
    if (!IsNameCharacter(static_cast<unsigned char>(c))) return kBadNameError;
  }
  options->DisplayName = name;
  return kNoCommandLineError;
}

// Takes ASCII codes. Lower-case letters, the dot and codes above 126 are refused, so the name must
// be upper-cased and stripped of its suffix first.
bool IsNameCharacter(unsigned char code) {
  return code == 33 || (code >= 35 && code <= 41) || code == 45 || (code >= 48 && code <= 57) ||
         (code >= 64 && code <= 90) || code == 123 || code == 125 || code == 126;
}

int CheckConferenceBound(int16_t conference, int16_t highestConference) {
  // Both limits are inclusive: with a highest of 50, 50 passes and 51 fails; with 2000, 1001 still
  // fails.
  if (conference > highestConference || conference > kHighestAllowedConference) {
    return kConferenceTooHighError;
  }
  return kNoCommandLineError;
}

std::string_view CommandLineMessage(int number) {
  constexpr int kLast = static_cast<int>(std::size(kCommandLineMessages)) - 1;
  // An unknown number falls back to message 0 instead of reading outside the table.
  if (number < 0 || number > kLast) number = 0;
  return kCommandLineMessages[number];
}

const std::vector<std::string>& HelpLines() {
  static const std::vector<std::string> lines = {
      "",
      "[d:][\\path\\]VISITLOG display [/b|/d] [-c:nnnn] [-k] [-l] [-p] [-q] [-r] [-s]",
      "",
      "display    Name of displayfile to create, MUST be a valid DOS name,",
      "           the suffix .BBS is added automaticly.",
      "/b         Create the displayfile in WILDCAT!'s [B]ulletin Directory;",
      "/d         Create the displayfile in WILDCAT!'s [D]isplay Directory.",
      "",
      "   Note -- Only one of the switches is allowed; (the program defaults to /d)",
      "",
      "-c:nnnn    [C]onference number where the display is to be written",
      "           defaults to conference 0 (zero)",
      "-k         [K]ill DOOR.SYS after processing (use with caution).",
      "-l         [L]ocal logons are included in the display.",
      // The guillemets are code page 437 bytes 174 and 175; the literal is
      // split so the hexadecimal escape ends before the letters.
      // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
      "-p         [P]ost \xae"
      "DROPPED CARRIER\xaf in <from> field of Users dropping carrier",
      "-q         [Q]uiet mode, only a propeller to indicate activity.",
      "-r         [R]estrict the list to callers of the current Node-ID.",
      "-s         [S]YSOP's name is included in the display.",
      "",
  };
  return lines;
}

void ShowHelp() {
  for (const std::string& line : HelpLines()) {
    ConsoleWrite(line);
    ConsoleLineEnd();
  }
  ConsoleFlush();
  EndTheRun();
}

void ShowCommandLineError(int number, std::string_view preparedLine) {
  ConsoleLineEnd();
  ConsoleWrite("COMMAND LINE: ");
  ConsoleWrite(preparedLine);
  ConsoleLineEnd();
  ConsoleSetColours(31, 0);
  ConsoleWrite(">> ");
  ConsoleWrite(CommandLineMessage(number));
  ConsoleWrite(" <<");
  ConsoleLineEnd();
  ConsoleSetColours(7, 0);
  // Flushed before the pause, so the message can be read while the run waits.
  ConsoleFlush();
  WaitSeconds(kReportPauseSeconds);
  EndTheRun();
}

}  // namespace visitlog
