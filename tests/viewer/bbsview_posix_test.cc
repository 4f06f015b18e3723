// The bbsview program as a sysop runs it: real files, real process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "file_holder.h"
#include "program_command.h"
#include "sample_board.h"
#include "support/run_binary.h"
#include "temp_tree.h"

namespace visitlog::viewer {
namespace {

using tools::DayKeyOf;
using tools::FileHolder;
using tools::MakeDirectories;
using tools::ReadFileBytes;
using tools::SampleRecord;
using tools::StoreBytes;
using tools::TempTree;
using tools::WriteFileBytes;

using test_support::RunResult;
using test_support::RunSetup;
using test_support::RunVisitlog;

// Runs with the tree as the working directory, so tests can give bare relative names and find the
// same bare names in the messages. `program` is replaced by /bin/sh where a test needs a
// redirection, and `arguments` are then the shell's own.
RunResult RunBbsview(const TempTree& tree, std::vector<std::string> arguments,
                     const std::string& program = std::string(VISITLOG_BINARY_DIR) + "/bbsview") {
  RunSetup setup;
  setup.Program = program;
  setup.Directory = tree.Path();
  setup.Arguments = std::move(arguments);
  return RunVisitlog(setup);
}

// Bytes are code page 437, so \x94 is an o with diaeresis and \xDA, \xC4 and \xBF are frame
// pieces. The second line holds an unknown code and HTML's special characters, which each form
// must treat in its own way. There is no NUL inside, so turning the array into a std::string keeps
// all of it.
const char kBulletin[] =
    "@CLS@@1A@\xDA\xC4\xC4@2F@ Board @1A@\xC4\xC4\xBF@07@\r\n"
    "@0E@14:02 @0F@J\x94rg@07@ @FOO@ <b>&\r\n"
    "@PAUSE@@CLS@\r\n";

TEST(BbsviewProgram, RendersEachFormToStandardOutputOrAFile) {
  TempTree tree("bbsview");
  WriteFileBytes(tree.Join("TODAY.BBS"), kBulletin);

  RunResult text = RunBbsview(tree, {"TODAY.BBS"});
  EXPECT_EQ(text.ExitStatus, 0) << text.Err;
  // In plain form the colour codes vanish, code page 437 becomes UTF-8, and pause and clear become
  // marker lines of their own. The last "\n" is the line end that follows @CLS@ in the bulletin.
  EXPECT_EQ(text.Out,
            "-- clear screen --\n"
            "\u250C\u2500\u2500 Board \u2500\u2500\u2510\n"
            "14:02 J\u00F6rg @FOO@ <b>&\n"
            "-- pause --\n"
            "-- clear screen --\n"
            "\n");

  RunResult term = RunBbsview(tree, {"--term", "TODAY.BBS"});
  EXPECT_EQ(term.ExitStatus, 0);
  // @0E@ is foreground 14 on background 0. PC yellow is 3 in the ANSI order and its bright form
  // counts from 90, which gives 93 on 40. @0F@ gives 97 in the same way.
  EXPECT_NE(term.Out.find("\x1b[0;93;40m14:02 \x1b[0;97;40mJ\u00F6rg"), std::string::npos);

  // No form option is given here: the suffix of the -o name picks HTML, and .ANS in capitals picks
  // ANSI art below.
  RunResult html = RunBbsview(tree, {"TODAY.BBS", "-o", "today.html"});
  EXPECT_EQ(html.ExitStatus, 0) << html.Err;
  std::string page = ReadFileBytes(tree.Join("today.html"));
  EXPECT_NE(page.find("<title>TODAY.BBS</title>"), std::string::npos);
  EXPECT_NE(page.find("@FOO@ &lt;b&gt;&amp;"), std::string::npos);

  RunResult ans = RunBbsview(tree, {"TODAY.BBS", "-o", "TODAY.ANS"});
  EXPECT_EQ(ans.ExitStatus, 0) << ans.Err;
  // Art keeps the raw \x94 byte and writes bright white as bold plus 37, where the terminal form
  // writes UTF-8 and 97.
  EXPECT_NE(ReadFileBytes(tree.Join("TODAY.ANS")).find("\x1b[0;1;37;40mJ\x94rg"),
            std::string::npos);
}

TEST(BbsviewProgram, ListsAStoreAndReportsATruncatedOne) {
  TempTree tree("bbsview");
  SampleRecord second;
  second.Node = 2;
  second.UserName = "Ann Smith";
  second.Dropped = true;
  // A default SampleRecord is John Doe on node 1. The second record differs from it in node, name
  // and dropped carrier, so every other column must repeat in the expected rows.
  std::string store = StoreBytes(DayKeyOf(2026, 12, 22), {SampleRecord{}, second});
  WriteFileBytes(tree.Join("VISITLOG.DAT"), store);
  // One byte short is enough to make the second record incomplete while the header still counts
  // two.
  WriteFileBytes(tree.Join("CUT.DAT"), store.substr(0, store.size() - 1));

  RunResult csv = RunBbsview(tree, {"--store", "VISITLOG.DAT", "--csv"});
  EXPECT_EQ(csv.ExitStatus, 0);
  EXPECT_EQ(csv.Err, "");
  // The From field is quoted because it holds a comma; the other fields stand bare. The day key
  // 261222 is written out as 2026-12-22.
  EXPECT_EQ(csv.Out,
            "Date,Node,LogonTime,LogoffTime,UserName,From,UserTag,Speed,EcFlag,CarrierDropped,"
            "CallCount\n"
            "2026-12-22,1,14:02,14:31,John Doe,\"Springfield, IL\",REGULAR,14400,Y,false,12\n"
            "2026-12-22,2,14:02,14:31,Ann Smith,\"Springfield, IL\",REGULAR,14400,Y,true,12\n");

  RunResult cut = RunBbsview(tree, {"--store", "CUT.DAT", "--json"});
  // A cut store still counts as success: the warning goes to standard error, while the records
  // that are whole stay usable on standard output. John Doe is therefore listed and Ann Smith,
  // whose record lost its last byte, is not.
  EXPECT_EQ(cut.ExitStatus, 0);
  EXPECT_NE(cut.Err.find("CUT.DAT: truncated: the header counts 2 records"), std::string::npos)
      << cut.Err;
  EXPECT_NE(cut.Out.find("\"UserName\": \"John Doe\""), std::string::npos);
  EXPECT_EQ(cut.Out.find("Ann Smith"), std::string::npos);

  RunResult table = RunBbsview(tree, {"--store", "VISITLOG.DAT"});
  EXPECT_EQ(table.ExitStatus, 0);
  // rfind with position 0 can match only at the very start, so this checks a prefix without
  // searching the rest of the output.
  EXPECT_EQ(table.Out.rfind("VISITLOG.DAT, version 3.30, day 261222, 2 calls\n", 0), 0u);

  // Within 80 columns unless --wide asks for every field whole.
  for (const bool wide : {false, true}) {
    std::vector<std::string> arguments = {"--store", "VISITLOG.DAT", "--table"};
    if (wide) arguments.push_back("--wide");
    RunResult listed = RunBbsview(tree, arguments);
    EXPECT_EQ(listed.ExitStatus, 0) << listed.Err;
    size_t longest = 0;
    // Measures each line without its newline; text after the last newline would not be counted.
    // Bytes equal columns here because the sample records are plain ASCII.
    for (size_t at = 0, end; (end = listed.Out.find('\n', at)) != std::string::npos; at = end + 1) {
      longest = std::max(longest, end - at);
    }
    // 79 rather than 80 leaves the last column free. The exact width is checked, not just an upper
    // limit, so a change to any column's width shows up here.
    EXPECT_EQ(longest, wide ? 110u : 79u) << listed.Out;
    EXPECT_NE(listed.Out.find(wide ? "Springfield, IL                REGULAR"
                                   : "Springfield, IL REGULAR"),
              std::string::npos)
        << listed.Out;
  }
}

TEST(BbsviewProgram, RefusesBadCommandLinesAndUnreadableFiles) {
  TempTree tree("bbsview");
  // ADIR serves twice: as a name that exists but cannot be read as a file, and as the parent of
  // "none", a directory that does not exist, for the output that cannot be created.
  MakeDirectories(tree.Join("ADIR"));
  // X.BBS exists, so a refusal of a line that reads it comes from the options or the output name
  // and not from a missing input.
  WriteFileBytes(tree.Join("X.BBS"), "x");
  struct Case {
    std::vector<std::string> Arguments;
    int Status;
    const char* Err;
  };
  // Status 2 stands for a command line that cannot be obeyed, status 1 for a file that cannot be
  // read or written. Scripts can tell the two apart, so a new case has to pick the right one.
  const std::vector<Case> cases = {
      {{"MISSING.BBS"}, 1, "cannot read MISSING.BBS"},
      {{"ADIR"}, 1, "cannot read ADIR"},
      {{}, 2, "usage:"},
      {{"--bogus", "X.BBS"}, 2, "unknown option --bogus"},
      {{"--html", "--ansi", "X.BBS"}, 2, "choose one output form"},
      {{"--csv", "X.BBS"}, 2, "add --store"},
      {{"--store", "--html", "X.BBS"}, 2, "--table, --csv or --json"},
      {{"X.BBS", "-o"}, 2, "-o needs a file name"},
      {{"--wide", "X.BBS"}, 2, "--wide widens the store's table"},
      {{"--store", "--csv", "--wide", "X.BBS"}, 2, "--wide widens the store's table"},
      {{"--history", "--wide"}, 2, "--wide widens the store's table"},
      {{"X.BBS", "-o", "ADIR/none/out.html"}, 1, "cannot write"},
      // A name is shown, never acted on: its control bytes as their values.
      {{"\x1b[2J\x07.BBS"}, 1, "cannot read <1B>[2J<07>.BBS (host path "},
      {{"X.BBS", "-o", "ADIR/none/\x1b]0;t\x07"}, 1, "cannot write ADIR/none/<1B>]0;t<07>"},
      {{"--\x1b[2J"}, 2, "unknown option --<1B>[2J"},
  };
  for (const Case& c : cases) {
    RunResult result = RunBbsview(tree, c.Arguments);
    // The case without arguments has no first element to take as its label.
    std::string label = c.Arguments.empty() ? "(none)" : c.Arguments[0];
    EXPECT_EQ(result.ExitStatus, c.Status) << label << ": " << result.Err;
    EXPECT_NE(result.Err.find(c.Err), std::string::npos) << label << ": " << result.Err;
    // Checked for every case, not just those with control bytes in a name: an ESC that reached the
    // terminal would be obeyed there. Byte 1B must appear as the four characters <1B>.
    EXPECT_EQ(result.Err.find('\x1b'), std::string::npos) << label << ": " << result.Err;
  }
}

TEST(BbsviewProgram, EveryByteInEveryFormEndsWell) {
  TempTree tree("bbsview");
  std::string all;
  for (int round = 0; round < 3; ++round) {
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    // A tail of half-made codes. In the first two rounds the closing "@@NOP" runs into byte 0 of
    // the next round; in the last it is cut by the end of the file, so both ways of breaking off a
    // code are tried.
    all += "@@@0@1@@F@@CLS@PAUSE@@NOP";
  }
  WriteFileBytes(tree.Join("ALL.BBS"), all);
  for (const char* form : {"--term", "--text", "--html", "--ansi"}) {
    RunResult result = RunBbsview(tree, {form, "ALL.BBS"});
    EXPECT_EQ(result.ExitStatus, 0) << form << ": " << result.Err;
    // The signal is checked apart from the status, so a crash is told from an ordinary failure.
    EXPECT_EQ(result.Signal, 0) << form;
  }
  // Not a caller store: refused, not listed as a store of a strange day.
  RunResult store = RunBbsview(tree, {"--store", "ALL.BBS", "--json"});
  EXPECT_EQ(store.ExitStatus, 1);
  EXPECT_EQ(store.Signal, 0);
  EXPECT_NE(store.Err.find("ALL.BBS is not a caller store"), std::string::npos) << store.Err;
  EXPECT_EQ(store.Out, "");
}

TEST(BbsviewProgram, RefusesWhatIsNotACallerStore) {
  TempTree tree("bbsview");
  WriteFileBytes(tree.Join("TODAY.BBS"), "@CLS@@0F@The Sample Board: Todays callers\r\n");
  // Four bytes that read as a store's version with no header after them: a good start alone must
  // not be enough. EMPTY.DAT has not even that.
  WriteFileBytes(tree.Join("SHORT.DAT"), "3.30");
  WriteFileBytes(tree.Join("EMPTY.DAT"), "");
  for (const char* name : {"TODAY.BBS", "SHORT.DAT", "EMPTY.DAT"}) {
    // Each form is tried because the refusal has to come before anything is written. A column line
    // from --csv or an opening bracket from --json would already break the check that Out is
    // empty.
    for (const char* form : {"--table", "--csv", "--json"}) {
      RunResult result = RunBbsview(tree, {"--store", name, form});
      EXPECT_EQ(result.ExitStatus, 1) << name << form;
      EXPECT_NE(result.Err.find(std::string(name) + " is not a caller store: "), std::string::npos)
          << result.Err;
      EXPECT_EQ(result.Out, "") << name << form;
    }
  }
  RunResult day = RunBbsview(tree, {"--store", "TODAY.BBS"});
  EXPECT_EQ(day.Out.find("day 1093746752"), std::string::npos);
}

// bbsview opens files as a node of the board does: a display file another
// node holds is read all the same, an output file another node holds is
// refused and left as it was, an output file is emptied before it is
// written, and a name is found in either case, as the board's DOS names are.
TEST(BbsviewProgram, OpensFilesAsANodeOfTheBoardDoes) {
  TempTree tree("bbsview");
  WriteFileBytes(tree.Join("TODAY.BBS"), kBulletin);
  const tools::ProgramCommand holder =
      tools::ParseProgramCommand(std::string(VISITLOG_BINARY_DIR) + "/hold_file");
  // The reference output for the rest of this test. It must not be empty, or the comparisons below
  // could pass with two empty outputs.
  const RunResult plain = RunBbsview(tree, {"--ansi", "TODAY.BBS"});
  ASSERT_EQ(plain.ExitStatus, 0) << plain.Err;
  ASSERT_NE(plain.Out, "");

  {
    // Of hold_file's modes, "update" lets a "display" open in but refuses a "reader" with 70. The
    // run below can therefore succeed only if bbsview opens a display file as leniently as
    // "display" does.
    FileHolder update(holder, tree.Join("TODAY.BBS"), "update");
    ASSERT_TRUE(update.Holds()) << update.Answer();
    const RunResult held = RunBbsview(tree, {"--ansi", "TODAY.BBS"});
    EXPECT_EQ(held.ExitStatus, 0) << held.Err;
    EXPECT_EQ(held.Out, plain.Out);
  }

  // The content is known beforehand so that the check after the refusal can show the file was
  // neither emptied nor partly written.
  WriteFileBytes(tree.Join("HELD.ANS"), "kept");
  {
    FileHolder update(holder, tree.Join("HELD.ANS"), "update");
    ASSERT_TRUE(update.Holds()) << update.Answer();
    const RunResult refused = RunBbsview(tree, {"TODAY.BBS", "-o", "HELD.ANS"});
    EXPECT_EQ(refused.ExitStatus, 1);
    // The message gives the name as typed and then the host path it was resolved to.
    EXPECT_NE(refused.Err.find("cannot write HELD.ANS (host path " + tree.Join("HELD.ANS")),
              std::string::npos)
        << refused.Err;
  }
  EXPECT_EQ(ReadFileBytes(tree.Join("HELD.ANS")), "kept");

  // Much longer than the art that replaces it. Were the file written over without being emptied, a
  // tail of z's would remain and the exact comparison would fail.
  WriteFileBytes(tree.Join("LONG.ANS"), std::string(100000, 'z'));
  const RunResult replaced = RunBbsview(tree, {"TODAY.BBS", "-o", "LONG.ANS"});
  EXPECT_EQ(replaced.ExitStatus, 0) << replaced.Err;
  EXPECT_EQ(ReadFileBytes(tree.Join("LONG.ANS")), plain.Out);

  const RunResult lower = RunBbsview(tree, {"--ansi", "today.bbs"});
  EXPECT_EQ(lower.ExitStatus, 0) << lower.Err;
  // The art ends with a record that holds the title. Equal output therefore also shows that the
  // title does not follow the lower-case spelling typed here.
  EXPECT_EQ(lower.Out, plain.Out);

  const RunResult missing = RunBbsview(tree, {"MISSING.BBS"});
  EXPECT_EQ(missing.ExitStatus, 1);
  EXPECT_NE(
      missing.Err.find("cannot read MISSING.BBS (host path " + tree.Join("MISSING.BBS") + ": "),
      std::string::npos)
      << missing.Err;
}

// An output that is the input by another name is refused before anything
// is written: the display file or the store stays as it was.
TEST(BbsviewProgram, RefusesToWriteOverItsOwnInput) {
  TempTree tree("bbsview");
  // SUB has to exist, because POSIX resolves "SUB/.." through the directory itself.
  MakeDirectories(tree.Join("SUB"));
  WriteFileBytes(tree.Join("TODAY.BBS"), kBulletin);
  const std::string store = StoreBytes(DayKeyOf(2026, 12, 22), {SampleRecord{}});
  WriteFileBytes(tree.Join("VISITLOG.DAT"), store);
  // A hard link is a second directory entry for the same file, so even fully resolved paths
  // differ. Only the identity of the file itself shows that LINKED.BBS is the input.
  ASSERT_EQ(::link(tree.Join("TODAY.BBS").c_str(), tree.Join("LINKED.BBS").c_str()), 0);
  // The link's target is relative and is resolved from the directory that holds the link, here the
  // tree.
  ASSERT_EQ(::symlink("TODAY.BBS", tree.Join("POINTER.BBS").c_str()), 0);
  struct Case {
    std::vector<std::string> Arguments;
    const char* Input;
  };
  // The same file is reached by the same name, by another case, through a parent directory, by a
  // hard link, from a symbolic link as input, and for a store with and without "./". Display files
  // and stores are both covered, as each could be lost to its own output.
  const std::vector<Case> cases = {
      {{"TODAY.BBS", "-o", "TODAY.BBS"}, "TODAY.BBS"},
      {{"--html", "TODAY.BBS", "-o", "today.bbs"}, "TODAY.BBS"},
      {{"--ansi", "TODAY.BBS", "-o", "SUB/../TODAY.BBS"}, "TODAY.BBS"},
      {{"TODAY.BBS", "-o", "LINKED.BBS"}, "TODAY.BBS"},
      {{"POINTER.BBS", "-o", "TODAY.BBS"}, "TODAY.BBS"},
      {{"--store", "VISITLOG.DAT", "--csv", "-o", "VISITLOG.DAT"}, "VISITLOG.DAT"},
      {{"--store", "visitlog.dat", "--json", "-o", "./VISITLOG.DAT"}, "VISITLOG.DAT"},
  };
  for (const Case& c : cases) {
    // The last argument is the name after -o, and the message must repeat it as typed, for example
    // "-o ./VISITLOG.DAT names the input".
    const std::string label = c.Arguments[c.Arguments.size() - 1];
    RunResult result = RunBbsview(tree, c.Arguments);
    EXPECT_EQ(result.ExitStatus, 1) << label << ": " << result.Err;
    EXPECT_NE(result.Err.find("-o " + label + " names the input"), std::string::npos)
        << label << ": " << result.Err;
    EXPECT_EQ(result.Out, "") << label;
  }
  // Read after all the cases, so damage done by any one of them shows here.
  EXPECT_EQ(ReadFileBytes(tree.Join("TODAY.BBS")), kBulletin);
  EXPECT_EQ(ReadFileBytes(tree.Join("VISITLOG.DAT")), store);

  // Another file is written as before.
  RunResult other = RunBbsview(tree, {"TODAY.BBS", "-o", "SUB/TODAY.BBS"});
  // The same base name in another directory is a different file, so the refusal must not rest on
  // the last part of the path.
  EXPECT_EQ(other.ExitStatus, 0) << other.Err;
  EXPECT_NE(ReadFileBytes(tree.Join("SUB/TODAY.BBS")).find("14:02"), std::string::npos);
}

// bbsview with standard input read from `file` in the tree.
RunResult RunBbsviewReading(const TempTree& tree, const std::string& file,
                            const std::vector<std::string>& arguments) {
  // With exec the shell is replaced by bbsview, so the exit status and signal that come back are
  // the program's own and not the shell's.
  std::string line = "exec '" + std::string(VISITLOG_BINARY_DIR) + "/bbsview'";
  // Words are put in single quotes without escaping, so neither an argument nor a path may contain
  // a single quote.
  for (const std::string& word : arguments) line += " '" + word + "'";
  line += " < '" + tree.Join(file) + "'";
  return RunBbsview(tree, {"-c", line}, "/bin/sh");
}

// "-" names standard input: each form gives what it gives for the file,
// its name in titles and messages "standard input".
TEST(BbsviewProgram, ReadsStandardInputForADash) {
  TempTree tree("bbsview");
  WriteFileBytes(tree.Join("TODAY.BBS"), kBulletin);
  WriteFileBytes(tree.Join("VISITLOG.DAT"), StoreBytes(DayKeyOf(2026, 12, 22), {SampleRecord{}}));
  WriteFileBytes(tree.Join("EMPTY"), "");
  struct Case {
    const char* File;
    std::vector<std::string> Form;
  };
  // These forms do not show the input's name, so their output must match byte for byte. HTML and
  // ANSI art carry it as a title and are checked separately below.
  const std::vector<Case> cases = {
      {"TODAY.BBS", {"--text"}},
      {"TODAY.BBS", {"--term"}},
      {"VISITLOG.DAT", {"--store"}},
      {"VISITLOG.DAT", {"--store", "--csv"}},
      {"VISITLOG.DAT", {"--store", "--json"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> named = c.Form;
    named.push_back(c.File);
    std::vector<std::string> dashed = c.Form;
    dashed.push_back("-");
    const RunResult fromFile = RunBbsview(tree, named);
    const RunResult fromInput = RunBbsviewReading(tree, c.File, dashed);
    EXPECT_EQ(fromInput.ExitStatus, 0) << c.File << ": " << fromInput.Err;
    EXPECT_EQ(fromInput.Out, fromFile.Out) << c.File;
    // Keeps the comparison above from passing because both runs printed nothing.
    EXPECT_NE(fromInput.Out, "") << c.File;
  }
  const RunResult html = RunBbsviewReading(tree, "TODAY.BBS", {"-", "-o", "page.html"});
  EXPECT_EQ(html.ExitStatus, 0) << html.Err;
  EXPECT_NE(ReadFileBytes(tree.Join("page.html")).find("<title>standard input</title>"),
            std::string::npos);
  const RunResult ans = RunBbsviewReading(tree, "TODAY.BBS", {"--ansi", "-"});
  // The art ends with a 128-byte record that holds the title, the one part that may differ, so it
  // is left out of the comparison. The title is padded to a fixed width, which keeps both outputs
  // the same length and lets one size serve for both.
  EXPECT_EQ(ans.Out.substr(0, ans.Out.size() - 128),
            RunBbsview(tree, {"--ansi", "TODAY.BBS"}).Out.substr(0, ans.Out.size() - 128));
  // The title starts 7 bytes into the 128-byte record, so 128 - 7 = 121 bytes from the end;
  // "standard input" is 14 characters long.
  EXPECT_EQ(ans.Out.substr(ans.Out.size() - 121, 14), "standard input");

  // Input that ends at once is an empty display file, not an error, unlike the closed input below.
  const RunResult empty = RunBbsviewReading(tree, "EMPTY", {"--text", "-"});
  EXPECT_EQ(empty.ExitStatus, 0) << empty.Err;
  const RunResult notStore = RunBbsviewReading(tree, "TODAY.BBS", {"--store", "-"});
  EXPECT_EQ(notStore.ExitStatus, 1);
  EXPECT_NE(notStore.Err.find("standard input is not a caller store"), std::string::npos)
      << notStore.Err;
  // "<&-" closes descriptor 0, so reading fails instead of finding an end of file. The shell is
  // run directly because RunBbsviewReading adds a redirection from a file.
  const RunResult closed = RunBbsview(
      tree, {"-c", "exec '" + std::string(VISITLOG_BINARY_DIR) + "/bbsview' --text - <&-"},
      "/bin/sh");
  EXPECT_EQ(closed.ExitStatus, 1);
  EXPECT_NE(closed.Err.find("cannot read standard input ("), std::string::npos) << closed.Err;
}

// A caller store named without --store is listed as one, never shown as a
// screen of its bytes; a display file that merely begins like one is shown.
TEST(BbsviewProgram, ListsACallerStoreNamedWithoutStore) {
  TempTree tree("bbsview");
  const std::string store = StoreBytes(DayKeyOf(2026, 12, 22), {SampleRecord{}});
  WriteFileBytes(tree.Join("VISITLOG.DAT"), store);
  // A fresh start of the day keeps the day before's records behind a count of 1.
  std::string fresh =
      StoreBytes(DayKeyOf(2026, 12, 23), {SampleRecord{}, SampleRecord{}, SampleRecord{}});
  // Offset 8 holds the low byte of the record count, so 3 becomes 1 while all three records stay
  // in the file. The store must still be recognised although it is longer than its count calls
  // for.
  fresh[8] = 1;
  WriteFileBytes(tree.Join("FRESH.DAT"), fresh);
  // Starts with the same "3.30" as a store, but what stands in place of the day and the count is
  // text.
  WriteFileBytes(tree.Join("VERSION.BBS"), "3.30 is out\r\n@0E@" + std::string(154, '-') + "\r\n");

  const RunResult listed = RunBbsview(tree, {"--store", "VISITLOG.DAT"});
  ASSERT_EQ(listed.ExitStatus, 0) << listed.Err;
  for (const char* name : {"VISITLOG.DAT", "visitlog.dat"}) {
    const RunResult recognised = RunBbsview(tree, {name});
    EXPECT_EQ(recognised.ExitStatus, 0) << recognised.Err;
    EXPECT_EQ(recognised.Out, listed.Out);
    // Listing a store without being asked for --store is not worth a warning: standard error stays
    // empty.
    EXPECT_EQ(recognised.Err, "");
  }
  const RunResult freshTable = RunBbsview(tree, {"FRESH.DAT"});
  EXPECT_EQ(freshTable.ExitStatus, 0) << freshTable.Err;
  // One call, not three: the count rules, not the file's length. The heading says VISITLOG.DAT
  // although the file is FRESH.DAT, so it cannot be used to tell which file was read.
  EXPECT_EQ(freshTable.Out.rfind("VISITLOG.DAT, version 3.30, day 261223, 1 call\n", 0), 0u)
      << freshTable.Out;

  // -o's suffix chooses the store's form as it does a display file's.
  struct Output {
    const char* Name;
    std::vector<std::string> Form;
  };
  for (const Output& o : std::vector<Output>{
           {"calls.csv", {"--csv"}}, {"calls.json", {"--json"}}, {"calls.txt", {"--table"}}}) {
    EXPECT_EQ(RunBbsview(tree, {"VISITLOG.DAT", "-o", o.Name}).ExitStatus, 0) << o.Name;
    std::vector<std::string> asked = {"--store", "VISITLOG.DAT"};
    asked.insert(asked.end(), o.Form.begin(), o.Form.end());
    // The suffix alone must give the same bytes as --store with the form spelled out, for example
    // calls.csv against --store VISITLOG.DAT --csv.
    EXPECT_EQ(ReadFileBytes(tree.Join(o.Name)), RunBbsview(tree, asked).Out) << o.Name;
  }

  for (const char* form : {"--text", "--term", "--html", "--ansi"}) {
    const RunResult refused = RunBbsview(tree, {form, "VISITLOG.DAT"});
    // Status 1 and not 2: the command line is well formed, and it is the file's content that does
    // not suit the form asked for.
    EXPECT_EQ(refused.ExitStatus, 1) << form;
    EXPECT_NE(refused.Err.find("VISITLOG.DAT is a caller store, not a display file: list it "
                               "with --store"),
              std::string::npos)
        << form << ": " << refused.Err;
    EXPECT_EQ(refused.Out, "") << form;
  }

  const RunResult shown = RunBbsview(tree, {"VERSION.BBS"});
  EXPECT_EQ(shown.ExitStatus, 0) << shown.Err;
  // The first line comes out as text, with no table heading before it.
  EXPECT_EQ(shown.Out.rfind("3.30 is out\n", 0), 0u) << shown.Out;
}

TEST(BbsviewProgram, HelpListsEveryFormAndVersionSaysWhichOne) {
  TempTree tree("bbsview");
  RunResult help = RunBbsview(tree, {"--help"});
  EXPECT_EQ(help.ExitStatus, 0);
  for (const char* text : {"--term", "--text", "--html", "--ansi", "--store", "--table", "--csv",
                           "--json", "-o OUT", "--version"}) {
    EXPECT_NE(help.Out.find(text), std::string::npos) << text;
  }
  // The keys at a page's prompt, as the pager takes them: no scrolling back.
  EXPECT_NE(help.Out.find("any key shows the next page; q, ESC or Ctrl-C\n            ends"),
            std::string::npos)
      << help.Out;
  EXPECT_EQ(help.Out.find("scroll"), std::string::npos) << help.Out;
  // The ways DOS and Windows programs are asked for help give the same.
  for (const char* asked : {"-h", "-?", "/?", "?"}) {
    // "?" and "/?" could also be file names, so they have to be recognised before the argument is
    // taken as an input. Asked-for help ends with 0 on standard output, while a line without
    // arguments ends with 2 and its usage on standard error.
    RunResult same = RunBbsview(tree, {asked});
    EXPECT_EQ(same.ExitStatus, 0) << asked;
    EXPECT_EQ(same.Out, help.Out) << asked;
    EXPECT_EQ(same.Err, "") << asked;
  }
  RunResult version = RunBbsview(tree, {"--version"});
  EXPECT_EQ(version.ExitStatus, 0);
  EXPECT_EQ(version.Out, "bbsview, VISITLOG version 3.36\n");
}

}  // namespace
}  // namespace visitlog::viewer
