/*
 * Opens the drop file, takes the wanted lines in one forward pass and closes it again.
 * ReadDropFile asks a DropFileReader for lines by number, and the reader turns each number into a
 * count for ReadDropLines. Because the pass cannot go back, the requests must stay in ascending
 * order.
 */
#include "board/drop_file.h"

#include <string>

#include "base/error_handling.h"
#include "base/guarded_file.h"

namespace visitlog {

namespace {

// DOOR.SYS read downwards: a line is asked for by its number, below every
// line asked for before, and the lines between are read past.
struct DropFileReader {
  // Borrowed: ReadDropFile opens and closes the file, which must outlive the reader.
  DosFile& File;
  std::string_view ReportedName;
  int LinesRead = 0;

  std::string Line(int lineNumber) {
    std::string line = ReadDropLines(File, lineNumber - LinesRead, ReportedName);
    LinesRead = lineNumber;
    return line;
  }
};

void CloseDropFile(DosFile* dropFile, const FileNames& names) {
  Guarded<Handler::DropFileRead>(location::kDropFileClose, names.DropFile,
                                 [&] { return CloseDosFile(dropFile); });
}

}  // namespace

std::string ReadDropLines(DosFile& dropFile, int count, std::string_view reportedName) {
  std::string line;
  for (int i = 0; i < count; ++i) {
    Guarded<Handler::DropFileRead>(location::kDropFileReadLine, reportedName,
                                   [&] { return ReadTextLine(dropFile, &line); });
  }
  return line;
}

DropFileLines ReadDropFile(const FileNames& names) {
  DropFileLines lines;
  const std::string& dropName = names.DropFile;
  DosFile drop;
  if (FileFailure missing =
          GuardedOrPathChange<Handler::DropFileOpen>(location::kDropFileOpen, dropName, [&] {
            return OpenDosFile(std::string(kCurrentPrefix) + dropName, ShareMode::ReadDenyNone,
                               &drop);
          })) {
    CloseDosFile(&drop);
    // The texts stay empty here too, so Missing must be tested before an empty UserName is taken
    // to mean nobody.
    lines.Missing = std::move(missing);
    return lines;
  }
  DropFileReader door{drop, dropName};
  lines.Speed = door.Line(door_line::kSpeed);
  lines.Node = door.Line(door_line::kNode);
  lines.UserName = door.Line(door_line::kUserName);
  // A DOOR.SYS that names nobody needs no more lines than this one.
  if (!lines.UserName.empty()) {
    lines.From = door.Line(door_line::kFrom);
    lines.CallCount = door.Line(door_line::kCallCount);
    lines.UserRecord = door.Line(door_line::kUserRecord);
    lines.EcFlag = door.Line(door_line::kEcFlag);
    lines.LogonTime = door.Line(door_line::kLogonTime);
    lines.LogoffTime = door.Line(door_line::kLogoffTime);
  }
  CloseDropFile(&drop, names);
  return lines;
}

}  // namespace visitlog
