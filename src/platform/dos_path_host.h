// The host's half of DOS paths: every function dos_path_posix.cc and
// dos_path_win32.cc implement. The shared half (dos_path.cc) turns what
// they find into the failure the sysop reads. Only the DOS path files
// include this header.
#pragma once

#include <string>
#include <string_view>

namespace visitlog {

// The host path for a DOS path text by this host's rules (dos_path.h):
// returns 0, or 76 with *hostPath the host path as far as it was followed
// and *why what was missing there.
int ResolveOnHost(std::string_view dosPath, std::string* hostPath, std::string* why);
// Whether the directory a DOS directory text names is there (dos_path.h's
// FindDosDirectory), *why always given.
int FindDirectoryOnHost(std::string_view dosDirectory, std::string* hostPath, std::string* why);
// hostPath absolute, without "." and ".." steps, by the host's own rule
// (Windows: GetFullPathNameW, which keeps a share's \\SERVER\SHARE as it
// stands); hostPath as it is when the host cannot tell.
std::string AbsoluteOnHost(std::string_view hostPath);
// IsOnShare's answer for an existing host path (dos_path.h).
bool OnShareOnHost(const std::string& hostPath);

}  // namespace visitlog
