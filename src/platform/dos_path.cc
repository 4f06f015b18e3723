// The host-neutral half of DOS paths: a path the host cannot follow as a
// failure the sysop can read, and host paths in people's form. The host's
// half (dos_path_host.h) is dos_path_posix.cc or dos_path_win32.cc.
#include "platform/dos_path.h"

#include <utility>

#include "platform/dos_path_host.h"

namespace visitlog {

namespace {

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

}  // namespace

FileFailure ResolveDosPath(std::string_view dosPath, std::string* hostPath) {
  std::string missing;
  FileFailure failure = FailureOf(ResolveOnHost(dosPath, hostPath, &missing));
  if (failure) {
    failure.HostPath = HostPathForPeople(*hostPath);
    if (!missing.empty()) failure.Reason = std::move(missing);
  }
  return failure;
}

FileFailure FindDosDirectory(std::string_view dosDirectory, std::string* hostPath) {
  std::string missing;
  FileFailure failure = FailureOf(FindDirectoryOnHost(dosDirectory, hostPath, &missing));
  if (failure) {
    failure.HostPath = HostPathForPeople(*hostPath);
    if (!missing.empty()) failure.Reason = std::move(missing);
  }
  return failure;
}

std::string HostPathForPeople(std::string_view hostPath) {
  // A DOS path on a drive this host could not map stays as the board wrote it.
  if (hostPath.size() >= 2 && hostPath[1] == ':') return std::string(hostPath);
  // A path below a root of its own (a share, \\server\share\..., or Windows'
  // \\?\ and \\.\ forms, in which "." and ".." are names) is whole already:
  // it is shown as it was tried.
  if (hostPath.size() >= 2 && IsSeparator(hostPath[0]) && IsSeparator(hostPath[1])) {
    return std::string(hostPath);
  }
  return AbsoluteOnHost(hostPath);
}

std::string DriveSettingName(char drive) {
  char letter = (drive >= 'a' && drive <= 'z') ? static_cast<char>(drive - 'a' + 'A') : drive;
  return std::string("VISITLOG_DRIVE_") + letter;
}

}  // namespace visitlog
