// Another node holding a board file for a while: a hold_file process (of
// either kind: the Linux build's or the Windows build's under Wine) that opens
// the file with a node's share mode and keeps it open until released.
#pragma once

#include <string>

#include "program_command.h"

namespace visitlog::tools {

class FileHolder {
 public:
  // Starts `holder` (a hold_file command) in the file's directory on its
  // bare name, and waits (at most 60 seconds) until it says whether it holds
  // the file. mode: update, writer, reader or display (see tools/hold_file.cc).
  FileHolder(const ProgramCommand& holder, const std::string& path, const std::string& mode);
  ~FileHolder();
  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;

  // "held", or "refused <failure>", or what went wrong starting it.
  const std::string& Answer() const { return answer_; }
  bool Holds() const { return answer_ == "held"; }
  // Lets the file go and waits for the holder to end.
  void Release();

 private:
  static constexpr const char* kNoAnswer = "ended without an answer";
  void Start(const ProgramCommand& holder, const std::string& path, const std::string& mode);

  int pid_ = -1;    // the holder's process id (a pid_t, an int on POSIX hosts)
  int input_ = -1;  // the write end of the holder's standard input
  int output_ = -1;
  std::string answer_;
};

}  // namespace visitlog::tools
