// The order of one run: options, board context, the caller store and the
// capture, the display file, the end. Every end of a run gives exit status 0.
//
// run/ is the top floor: it calls every subsystem (board, store, bulletin,
// console). They stand on base/, which stands on platform/; none of them
// includes run/ (scripts/checks/layers.sh keeps it so).
#pragma once

#include <string_view>

#include "base/run_options.h"
#include "board/bbs_config.h"
#include "bulletin/display_file.h"
#include "store/caller_store.h"

namespace visitlog {

// `commandLine` is the program's arguments joined with single blanks. The
// whole line "--help", "--version" or "--check ..." is the host's own
// request (help, version, board check), which opens no file for writing
// and never pauses; every other line is the board's.
int RunProgram(std::string_view commandLine);

// The step from the capture to the listing, in the order the locks need:
// the store's update handle closed, the display file created (or emptied)
// in the chosen conference directory, the store's read handle opened at its
// first record.
void BeginDisplay(const RunOptions& options, const BbsConfig& config, CallerStore* store,
                  DisplayFile* display);

// What --help adds below the board's help lines: the host's requests and
// settings; the host's line on the time zone (TimeZoneHelpLine) and an
// empty line follow them.
inline constexpr std::string_view kHostHelpLines[] = {
    "On this host, as the whole command line (a board never passes these):",
    "  visitlog --help      these lines",
    "  visitlog --version   the version",
    "  visitlog --check [display [/b|/d] [-c:nnnn] ...]",
    "                       in a node's work directory: what a run would use and",
    "                       every problem found, with its fix; writes nothing",
    "Host settings:",
    "  WCNODEID=n           the node number (else MAKEWILD.DAT's)",
    "  VISITLOG_DRIVE_X=dir the host directory of DOS drive X: in the board's paths",
    "  VISITLOG_LOG=file    add one line per run to this file",
    "  VISITLOG_ARCHIVE=dir keep each day's calls in dir (default ARCHIVE beside",
    "                       the store; off: keep none)",
};

}  // namespace visitlog
