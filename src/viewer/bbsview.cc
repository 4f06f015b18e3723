// bbsview: shows a Wildcat! display file (<name>.BBS) as a caller would see
// it, in the terminal, as a web page or as an ANSI art file, and lists the
// caller store VISITLOG.DAT as a table, CSV or JSON, and the board's calls
// over a range of days as a page, CSV, JSON or a web page. See
// man/bbsview.1.
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "base/file_names.h"
#include "board/calendar.h"
#include "platform/command_line_text.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/failure.h"
#include "platform/host_text.h"
#include "platform/keyboard.h"
#include "platform/memory_reserve.h"
#include "platform/terminal.h"
#include "platform/terminal_colours.h"
#include "store/store_format.h"
#include "viewer/bbs_render.h"
#include "viewer/call_history.h"
#include "viewer/history_render.h"
#include "viewer/store_export.h"

namespace {

using visitlog::DosFile;
using visitlog::FailurePlaceText;
using visitlog::FileFailure;
using visitlog::InputIsTerminal;
using visitlog::OutputIsTerminal;
using visitlog::WriteOutputBytes;
using visitlog::viewer::BbsPiece;
using visitlog::viewer::BbsPieceKind;

constexpr char kUsage[] =
    "usage: bbsview [--term|--text|--html|--ansi] FILE.BBS [-o OUT]\n"
    "       bbsview --store VISITLOG.DAT [--table [--wide]|--csv|--json] [-o OUT]\n"
    "       bbsview --history [DIR] [--from YYYY-MM-DD] [--to YYYY-MM-DD]\n"
    "               [--term|--text|--html|--ansi|--csv|--json] [-o OUT]\n"
    "       bbsview --help (or -h, -?, /?) | --version\n";

constexpr char kFormsHelp[] =
    "\n"
    "A display file, as a caller would see it:\n"
    "  --term    in colour in this terminal (the default on a terminal), a\n"
    "            page at a time: any key shows the next page; q, ESC or Ctrl-C\n"
    "            ends\n"
    "  --text    as plain text (the default elsewhere)\n"
    "  --html    as a web page\n"
    "  --ansi    as an ANSI art file\n"
    "  With -o and no form, OUT's suffix chooses: .html or .htm, .ans, else text.\n"
    "\n"
    "The caller store (a file that is not one is refused, status 1):\n"
    "  --table   one aligned row per call (the default), within 80 columns:\n"
    "            a long name, town or tag is cut, its last character ~\n"
    "  --wide    the table with every field whole (110 columns)\n"
    "  --csv     comma-separated values with a header line\n"
    "  --json    an array of objects, one per call\n"
    "  A store named without --store is listed all the same; with -o and no\n"
    "  form, OUT's suffix chooses: .csv, .json, else the table.\n"
    "\n"
    "The board's calls over a range of days (--history), from the days the\n"
    "archive keeps and the store's own day; the archive is the board's (found\n"
    "from .\\..\\..\\MAKEWILD.DAT as the door finds its store, or VISITLOG_ARCHIVE)\n"
    "or DIR:\n"
    "  --from, --to  the first and the last day (default: the 30 days to today)\n"
    "  a page (--term, --text, --ansi, as a display file is shown), --html a web\n"
    "  page with charts, --csv or --json; with -o and no form OUT's suffix\n"
    "  chooses: .html or .htm, .csv, .json, .ans, else text.\n"
    "\n"
    "  -o OUT    write to OUT instead of standard output (never the file read)\n"
    "  -         as the file: read standard input\n"
    "Status: 0 done, 1 a file could not be read or written, 2 a bad command line.\n";

// Unset means that no form was asked for, which leaves the choice to main. Table, Csv and Json go
// with --store only, the others with display files only.
enum class Form { Unset, Term, Text, Html, Ansi, Table, Csv, Json };

struct Options {
  Form form = Form::Unset;
  bool store = false;
  bool history = false;
  bool wide = false;
  std::string from;  // as given
  std::string to;
  std::string input;
  std::string output;
};

// One line on standard error, as the door writes its own.
void Complain(std::string_view text) {
  visitlog::WriteStandardError("bbsview: " + std::string(text) + "\n");
}

// A wrong command line: what is wrong, then the usage.
int RefuseCommandLine(std::string_view text) {
  visitlog::WriteStandardError("bbsview: " + std::string(text) + "\n" + kUsage);
  return 2;
}

// The whole file, read as the door reads the board's files: nothing is held
// against the board's own writers. A directory or a device is refused.
// *hostPath, when given, is the host path the name led to.
FileFailure ReadWhole(const std::string& path, std::string* bytes,
                      std::string* hostPath = nullptr) {
  constexpr size_t kPiece = size_t{64} * 1024;
  DosFile file;
  if (FileFailure failure = OpenDosFile(path, visitlog::ShareMode::ReadDenyNone, &file)) {
    return failure;
  }
  if (hostPath != nullptr) *hostPath = file.HostPath;
  bytes->clear();
  for (int64_t at = 0;;) {
    const size_t had = bytes->size();
    bytes->resize(had + kPiece);
    size_t got = 0;
    FileFailure failure =
        ReadAt(file, at, std::span(reinterpret_cast<uint8_t*>(bytes->data()) + had, kPiece), &got);
    bytes->resize(had + got);
    if (failure) return failure;
    if (got == 0) break;
    at += static_cast<int64_t>(got);
  }
  return CloseDosFile(&file);
}

// The output file, made or emptied, with the whole output in it.
FileFailure WriteWhole(const std::string& path, std::string_view bytes) {
  DosFile file;
  if (FileFailure failure = OpenDosFile(path, visitlog::ShareMode::CreateDenyWrite, &file)) {
    return failure;
  }
  const auto data = std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (FileFailure failure = WriteAt(file, 0, data)) return failure;
  return CloseDosFile(&file);
}

// Whether the output's name leads to the file at hostPath, by whatever
// name, link or case: writing there would empty the file being shown.
bool NamesTheSameFile(const std::string& output, const std::string& hostPath) {
  std::string outputHost;
  if (hostPath.empty() || visitlog::ResolveDosPath(output, &outputHost)) return false;
  std::error_code error;
  return std::filesystem::equivalent(hostPath, outputHost, error) && !error;
}

// Waits at a prompt for the reader's key: false when the reader wants to
// stop (q, Q, ESC, Ctrl-C) or no key can come. Ctrl-C is a key only while
// the prompt waits, so the terminal is always set back as it was; at any
// other moment it ends the program as usual.
bool ReaderGoesOn() {
  visitlog::KeyboardStart(visitlog::ControlC::IsAKey);
  int key = 0;
  const bool got = visitlog::WaitForKey(&key);
  visitlog::KeyboardRestore();
  return got && key != 'q' && key != 'Q' && key != visitlog::kEscapeKey &&
         key != visitlog::kControlCKey;
}

// Folds only the text's letters, so the tail must be given in lower case: "PAGE.HTML" matches
// ".html".
bool EndsWith(const std::string& text, std::string_view tail) {
  if (text.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    char c = text[text.size() - tail.size() + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != tail[i]) return false;
  }
  return true;
}

// Whether the output's name leads to a day's file of the archive in the
// host directory `archive` (VLyymmdd.DAT, in any case), there or not yet.
bool NamesAnArchiveDay(const std::string& output, const std::string& archive) {
  std::string outputHost;
  if (archive.empty() || visitlog::ResolveDosPath(output, &outputHost)) return false;
  const std::filesystem::path path(outputHost);
  const std::string name = path.filename().string();
  if (name.size() != 12 || (name[0] != 'V' && name[0] != 'v') ||
      (name[1] != 'L' && name[1] != 'l') || !EndsWith(name, ".dat")) {
    return false;
  }
  for (size_t i = 2; i < 8; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  std::error_code error;
  return std::filesystem::equivalent(path.parent_path(), archive, error) && !error;
}

// Page by page on a terminal: "@CLS@" clears it, "@PAUSE@" and every full
// screen (unless "@NOPAUSE@" came) wait for a key.
void ShowInteractive(const std::vector<BbsPiece>& pieces, bool colour) {
  visitlog::viewer::TerminalWriter writer(colour);
  const int pageLines = visitlog::TerminalRows() - 1;
  int lines = 0;
  bool pageStops = true;
  auto prompt = [&](std::string_view text) {
    std::string out = writer.FinishLine();
    out += colour ? "\x1b[0;7m" + std::string(text) + "\x1b[0m" : std::string(text);
    WriteOutputBytes(out);
    bool goOn = ReaderGoesOn();
    WriteOutputBytes("\r\x1b[K");
    writer.ForgetEmitted();
    lines = 0;
    return goOn;
  };
  for (const BbsPiece& piece : pieces) {
    switch (piece.Kind) {
      case BbsPieceKind::ClearScreen:
        WriteOutputBytes(writer.FinishLine() + "\x1b[0m\x1b[2J\x1b[H");
        writer.ForgetEmitted();
        lines = 0;
        break;
      case BbsPieceKind::Pause:
        if (!prompt(visitlog::viewer::kPauseMarker)) return;
        break;
      case BbsPieceKind::NoPause:
        pageStops = false;
        break;
      case BbsPieceKind::LineEnd:
        WriteOutputBytes(writer.Piece(piece));
        if (pageStops && ++lines >= pageLines && !prompt("-- more --")) return;
        break;
      default:
        WriteOutputBytes(writer.Piece(piece));
    }
  }
  WriteOutputBytes(writer.FinishLine());
}

int ParseOptions(const std::vector<std::string>& args, Options* options) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    Form form = Form::Unset;
    // "/?" and "-?" as DOS and Windows programs take them, and "?" alone.
    if (a == "-h" || a == "--help" || a == "-?" || a == "/?" || a == "?") {
      std::cout << kUsage << kFormsHelp;
      return 0;
    } else if (a == "--version") {
      std::cout << "bbsview, " << visitlog::kTitleText << "\n";
      return 0;
    } else if (a == "--term") {
      form = Form::Term;
    } else if (a == "--text") {
      form = Form::Text;
    } else if (a == "--html") {
      form = Form::Html;
    } else if (a == "--ansi") {
      form = Form::Ansi;
    } else if (a == "--table") {
      form = Form::Table;
    } else if (a == "--csv") {
      form = Form::Csv;
    } else if (a == "--json") {
      form = Form::Json;
    } else if (a == "--store") {
      options->store = true;
    } else if (a == "--wide") {
      options->wide = true;
    } else if (a == "--history") {
      options->history = true;
    } else if (a == "--from" || a == "--to") {
      if (i + 1 >= args.size()) return RefuseCommandLine(a + " needs a date, YYYY-MM-DD");
      (a == "--from" ? options->from : options->to) = args[++i];
    } else if (a == "-o") {
      if (i + 1 >= args.size()) return RefuseCommandLine("-o needs a file name");
      options->output = args[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      return RefuseCommandLine("unknown option " + visitlog::HostTextForPeople(a));
    } else if (options->input.empty()) {
      options->input = a;
    } else {
      return RefuseCommandLine("one file at a time");
    }
    if (form != Form::Unset) {
      if (options->form != Form::Unset && options->form != form) {
        return RefuseCommandLine("choose one output form");
      }
      options->form = form;
    }
  }
  if (options->wide &&
      (!options->store || (options->form != Form::Unset && options->form != Form::Table))) {
    return RefuseCommandLine("--wide widens the store's table: --store FILE --table --wide");
  }
  if (options->history) {
    if (options->store) {
      return RefuseCommandLine("--store and --history are two requests: one at a time");
    }
    if (options->form == Form::Table) {
      return RefuseCommandLine("the history is a page, --html, --csv or --json");
    }
    return -1;
  }
  if (!options->from.empty() || !options->to.empty()) {
    return RefuseCommandLine("--from and --to choose the days of --history");
  }
  if (options->input.empty()) {
    visitlog::WriteStandardError(kUsage);
    return 2;
  }
  bool storeForm =
      options->form == Form::Table || options->form == Form::Csv || options->form == Form::Json;
  if (storeForm && !options->store) {
    return RefuseCommandLine("--table, --csv and --json list a store: add --store");
  }
  if (options->store && options->form != Form::Unset && !storeForm) {
    return RefuseCommandLine("a store is listed with --table, --csv or --json");
  }
  return -1;
}

// Today by the host's clock and time zone; its year gives the century of
// the store's two-digit day key.
visitlog::CivilDate Today() {
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  if (local == nullptr) return {2000, 1, 1};
  return {local->tm_year + 1900, local->tm_mon + 1, local->tm_mday};
}

int ThisYear() {
  return Today().Year;
}

// Whether the bytes are a caller store named without --store: the store's
// header, its version, the records it counts and whole records after them, as no display file
// begins.
bool LooksLikeACallerStore(std::string_view bytes) {
  const visitlog::viewer::StoreListing listing =
      visitlog::viewer::ReadStoreListing(bytes, ThisYear());
  return visitlog::viewer::IsCallerStore(listing) && listing.Notes.empty() &&
         (bytes.size() - visitlog::kStoreHeaderSize) % visitlog::kCallerRecordSize == 0;
}

// The history's page, CSV, JSON or web page in *out; a status to end with
// on a wrong date or an archive that cannot be found, else -1. *page is set
// when the page is to be shown as a display file is.
int MakeHistory(const Options& options, std::string* out, bool* page) {
  const visitlog::CivilDate today = Today();
  visitlog::CivilDate from;
  visitlog::CivilDate to = today;
  for (const auto& [text, date] : {std::pair{&options.to, &to}, std::pair{&options.from, &from}}) {
    if (text->empty()) continue;
    std::optional<visitlog::CivilDate> read = visitlog::ReadIsoDate(*text);
    if (!read) {
      Complain("\"" + visitlog::HostTextForPeople(*text) + "\" is no date: give it as YYYY-MM-DD");
      return 2;
    }
    *date = *read;
  }
  if (options.from.empty()) from = visitlog::DateOfDayNumber(visitlog::DayNumberOf(to) - 29);
  if (visitlog::DayNumberOf(from) > visitlog::DayNumberOf(to)) {
    Complain("--from " + visitlog::IsoDateText(from) + " is after --to " +
             visitlog::IsoDateText(to));
    return 2;
  }
  // Day keys name the year by two digits: a longer range would read a
  // file for two days.
  if (visitlog::DayNumberOf(to) - visitlog::DayNumberOf(from) >= 36500) {
    Complain(
        "a history spans less than 100 years (the archive's names give the year in two "
        "digits)");
    return 2;
  }

  std::string directory = options.input;
  std::string store;
  std::string storeHost;
  std::string board;
  if (directory.empty()) {
    visitlog::viewer::HistoryPlace place = visitlog::viewer::FindHistoryPlace();
    if (!place.Problem.empty()) {
      Complain(place.Problem +
               "; start bbsview --history in a node's work directory, or name the archive "
               "directory: bbsview --history DIR");
      return 1;
    }
    if (place.ArchiveOff) {
      Complain("VISITLOG_ARCHIVE is off: the board keeps no days but the store's own");
    }
    directory = place.Directory;
    board = place.BoardName;
    if (!place.StorePath.empty() && ReadWhole(place.StorePath, &store, &storeHost)) {
      store.clear();
    }
  }
  std::vector<std::string> notes;
  const std::vector<visitlog::viewer::DayCalls> days =
      visitlog::viewer::ReadHistoryDays(directory, from, to, store, today.Year, &notes);
  for (const std::string& note : notes) Complain(note);
  if (!options.output.empty() && NamesAnArchiveDay(options.output, directory)) {
    Complain("-o " + visitlog::HostTextForPeople(options.output) +
             " names a day of the archive the history reads: choose another file");
    return 1;
  }
  if (!options.output.empty() && NamesTheSameFile(options.output, storeHost)) {
    Complain("-o " + visitlog::HostTextForPeople(options.output) +
             " names the caller store the history reads: choose another file");
    return 1;
  }
  if (!options.input.empty() && !notes.empty() &&
      notes[0].rfind("cannot read the archive directory", 0) == 0) {
    return 1;
  }
  const visitlog::viewer::CallHistory history = visitlog::viewer::SumHistory(from, to, days);
  Form form = options.form;
  if (form == Form::Unset && !options.output.empty()) {
    form = EndsWith(options.output, ".csv")    ? Form::Csv
           : EndsWith(options.output, ".json") ? Form::Json
                                               : Form::Unset;
  }
  *page = false;
  if (form == Form::Csv) {
    *out = visitlog::viewer::HistoryCsv(history);
  } else if (form == Form::Json) {
    *out = visitlog::viewer::HistoryJson(history, board);
  } else {
    *out = visitlog::viewer::HistoryPage(history, board);
    *page = true;
  }
  // The web page has charts of its own.
  if (form == Form::Html ||
      (form == Form::Unset && !options.output.empty() &&
       (EndsWith(options.output, ".html") || EndsWith(options.output, ".htm")))) {
    *out = visitlog::viewer::HistoryHtml(history, board);
    *page = false;
  }
  return -1;
}

// The file's name without its directory, in either host's way of writing
// paths (a web page's title).
std::string BaseName(const std::string& path) {
  // "C:\bbs\HELLO.BBS", "C:HELLO.BBS" and "bbs/HELLO.BBS" all give "HELLO.BBS".
  size_t slash = path.find_last_of("/\\:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int RunViewer(int argc, char** argv) {
  Options options;
  if (int status = ParseOptions(visitlog::CommandLineWords(argc, argv), &options); status >= 0) {
    return status;
  }

  std::string bytes;
  std::string inputHost;
  bool historyPage = false;
  bool historyData = false;
  if (options.history) {
    std::string made;
    if (int status = MakeHistory(options, &made, &historyPage); status >= 0) return status;
    // The page is shown below as a display file is.
    bytes = std::move(made);
    historyData = !historyPage;
  } else if (options.input == "-") {
    if (FileFailure failure = visitlog::ReadInputBytes(&bytes)) {
      Complain("cannot read standard input" + FailurePlaceText(failure));
      return 1;
    }
  } else if (FileFailure failure = ReadWhole(options.input, &bytes, &inputHost)) {
    Complain("cannot read " + visitlog::HostTextForPeople(options.input) +
             FailurePlaceText(failure));
    return 1;
  }
  // The input's name in messages and titles.
  const std::string inputName = options.input == "-" ? std::string("standard input")
                                                     : visitlog::HostTextForPeople(options.input);
  // The file shown is never the one written: it is left as it was.
  if (!options.output.empty() && NamesTheSameFile(options.output, inputHost)) {
    Complain("-o " + visitlog::HostTextForPeople(options.output) + " names the input " +
             visitlog::HostTextForPeople(options.input) + ": choose another file");
    return 1;
  }

  std::string out;
  // The forms for people (the table, the text form) are the host's text
  // where no console shows them (platform/host_text.h); CSV the host's
  // spreadsheets' form there (HostCsvText); the other data forms keep their
  // formats' own: JSON and the web page UTF-8, ANSI art code page 437, the
  // terminal form what ANSI terminals take.
  bool forPeople = false;
  bool spreadsheet = false;
  if (historyData) {
    out = bytes;
    spreadsheet = options.form == Form::Csv ||
                  (options.form == Form::Unset && EndsWith(options.output, ".csv"));
  } else if (options.store || (!options.history && LooksLikeACallerStore(bytes))) {
    visitlog::viewer::StoreListing listing = visitlog::viewer::ReadStoreListing(bytes, ThisYear());
    if (!visitlog::viewer::IsCallerStore(listing)) {
      Complain(inputName + " is not a caller store: " +
               (listing.Notes.empty() ? std::string("no header") : listing.Notes[0]));
      return 1;
    }
    // A store named without --store is listed as one all the same; shown
    // as a display file it would be a screen of stray bytes.
    if (!options.store && options.form != Form::Unset) {
      Complain(inputName + " is a caller store, not a display file: list it with --store");
      return 1;
    }
    const std::string notePrefix = inputName + ": ";
    for (const std::string& note : listing.Notes) Complain(notePrefix + note);
    Form form = options.form;
    if (form == Form::Unset && !options.output.empty()) {
      form = EndsWith(options.output, ".csv")    ? Form::Csv
             : EndsWith(options.output, ".json") ? Form::Json
                                                 : Form::Table;
    }
    if (form == Form::Csv) {
      out = visitlog::viewer::StoreCsv(listing);
      spreadsheet = true;
    } else if (form == Form::Json) {
      out = visitlog::viewer::StoreJson(listing);
    } else {
      out = visitlog::viewer::StoreTable(listing, options.wide);
      forPeople = true;
    }
  } else {
    std::vector<BbsPiece> pieces = visitlog::viewer::ReadBbs(bytes);
    Form form = options.form;
    if (form == Form::Unset && !options.output.empty()) {
      form = EndsWith(options.output, ".html") || EndsWith(options.output, ".htm") ? Form::Html
             : EndsWith(options.output, ".ans")                                    ? Form::Ansi
                                                                                   : Form::Text;
    }
    bool toTerminal = options.output.empty() && OutputIsTerminal();
    if (form == Form::Unset)
      form = toTerminal && visitlog::ColoursAllowed() ? Form::Term : Form::Text;
    if ((form == Form::Term || form == Form::Text) && toTerminal && InputIsTerminal()) {
      ShowInteractive(pieces, form == Form::Term);
      return 0;
    }
    if (form == Form::Html) {
      out = visitlog::viewer::RenderHtml(
          pieces, options.input == "-" ? inputName : BaseName(options.input));
    } else if (form == Form::Ansi) {
      out = visitlog::viewer::RenderAnsi(pieces);
      // Art viewers take the title, the size and the colours from the
      // SAUCE record at the end.
      const visitlog::CivilDate today = Today();
      char date[16];
      std::snprintf(date, sizeof date, "%04d%02d%02d", today.Year % 10000, today.Month % 100,
                    today.Day % 100);
      out += visitlog::viewer::AnsiSauce(out,
                                         options.history        ? std::string("Calls of the board")
                                         : options.input == "-" ? inputName
                                                                : BaseName(inputHost),
                                         date);
    } else {
      out = visitlog::viewer::RenderTerminal(pieces, form == Form::Term);
      forPeople = form == Form::Text;
    }
  }
  if (!options.output.empty() || !OutputIsTerminal()) {
    if (forPeople) out = visitlog::HostText(out);
    if (spreadsheet) out = visitlog::HostCsvText(out);
  }

  if (options.output.empty()) {
    if (FileFailure failure = WriteOutputBytes(out)) {
      Complain("cannot write the output" + FailurePlaceText(failure));
      return 1;
    }
    return 0;
  }
  if (FileFailure failure = WriteWhole(options.output, out)) {
    Complain("cannot write " + visitlog::HostTextForPeople(options.output) +
             FailurePlaceText(failure));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  visitlog::KeepMemoryReserve("bbsview", 1);
  try {
    return RunViewer(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("bbsview: out of memory\n", stderr);
    return 1;
  }
}
