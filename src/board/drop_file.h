// The drop file DOOR.SYS that the board leaves in the node's work directory
// for the call that has just ended: one value per line, each ending in
// CR LF. The reader takes the lines the capture uses as their text and
// leaves what they mean (numbers, the name's clean-up, the two-minute rule)
// to the capture (store/caller_capture.h).
#pragma once

#include <string>
#include <string_view>

#include "base/file_names.h"
#include "platform/dos_file.h"
#include "platform/failure.h"

namespace visitlog {

// The lines the capture uses, by their line numbers (the first line is 1),
// in reading order; the lines between are read past.
namespace door_line {
inline constexpr int kSpeed = 2;
inline constexpr int kNode = 4;
inline constexpr int kUserName = 10;
inline constexpr int kFrom = 11;
inline constexpr int kCallCount = 16;
inline constexpr int kUserRecord = 26;
inline constexpr int kEcFlag = 38;
inline constexpr int kLogonTime = 44;
inline constexpr int kLogoffTime = 45;
}  // namespace door_line

// DOOR.SYS's lines as read, without their CR LF.
struct DropFileLines {
  FileFailure Missing;     // a failure: DOOR.SYS or its directory is missing (53, 76)
  std::string Speed;       // line 2
  std::string Node;        // line 4
  std::string UserName;    // line 10; empty: nobody, and no line below it is read
  std::string From;        // line 11
  std::string CallCount;   // line 16
  std::string UserRecord;  // line 26
  std::string EcFlag;      // line 38
  std::string LogonTime;   // line 44
  std::string LogoffTime;  // line 45
};

// Reads DOOR.SYS in the current directory and closes it again. Its absence
// only comes back in Missing; any other failure, and a file that ends
// before line 45 (before line 10 when it names nobody), is reported and
// ends the run.
DropFileLines ReadDropFile(const FileNames& names);

// Reads the next `count` lines of the open drop file and returns the last;
// a file that ends first is reported (failure 62) under `reportedName`.
std::string ReadDropLines(DosFile& dropFile, int count, std::string_view reportedName);

}  // namespace visitlog
