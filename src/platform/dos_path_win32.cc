// DOS paths on Windows: native, with a drive letter replaced only when its
// setting is set (dos_path.h).
#include "platform/dos_path.h"

#include <windows.h>

#include <cstdlib>

#include "platform/dos_path_host.h"
#include "platform/failure.h"
#include "platform/wide_text_win32.h"

namespace visitlog {

namespace {

bool IsDirectory(const std::string& hostPath) {
  const DWORD attributes = GetFileAttributesW(HostTextToWide(hostPath).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Windows hands the name of a \\?\ path to the file system unparsed, so a
// "/" in it would be part of a name ("Z:/board/WC/DATA" is then no
// directory at all), and \\.\ paths name devices the same way. A board's
// texts may separate with either: in those forms "/" becomes "\" first.
// Every other path Windows parses itself, "/" included.
std::string WithDeviceFormSeparators(std::string path) {
  if (path.starts_with("\\\\?\\") || path.starts_with("\\\\.\\")) {
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
  }
  return path;
}

}  // namespace

// Windows opens DOS paths itself: nothing is missing here, and a missing
// directory is the open's own failure, with the host's reason.
int ResolveOnHost(std::string_view dosPath, std::string* hostPath, std::string* /*why*/) {
  if (dosPath.empty()) {
    *hostPath = ".";
    return kNoFailure;
  }
  if (const char drive = DriveLetterOf(dosPath)) {
    const char* mapped = std::getenv(DriveSettingName(drive).c_str());
    if (mapped != nullptr && *mapped != '\0') {
      std::string base = mapped;
      std::string_view rest = dosPath.substr(2);
      bool baseEndsInSeparator = base.back() == '\\' || base.back() == '/';
      bool restStartsWithSeparator = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
      if (!baseEndsInSeparator && !restStartsWithSeparator && !rest.empty()) base += '\\';
      if (baseEndsInSeparator && restStartsWithSeparator) rest.remove_prefix(1);
      *hostPath = WithDeviceFormSeparators(base + std::string(rest));
      return kNoFailure;
    }
  }
  *hostPath = WithDeviceFormSeparators(std::string(dosPath));
  return kNoFailure;
}

// A path is followed only by an open: the directory is looked up, and
// when it is not there, its drive.
int FindDirectoryOnHost(std::string_view dosDirectory, std::string* hostPath, std::string* why) {
  if (int failure = ResolveOnHost(dosDirectory, hostPath, why)) return failure;
  if (IsDirectory(*hostPath)) return kNoFailure;
  const std::string& host = *hostPath;
  const bool onDrive = DriveLetterOf(host) != 0;
  *why = onDrive && !IsDirectory(host.substr(0, 2) + "\\")
             ? "drive " + host.substr(0, 2) + " is not there"
             : "no such directory";
  return kPathNotFound;
}

namespace {

std::wstring FullPath(const std::wstring& path) {
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return {};
  std::wstring full(size, L'\0');
  size = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (size == 0 || size >= full.size()) return {};
  full.resize(size);
  return full;
}

}  // namespace

std::string AbsoluteOnHost(std::string_view hostPath) {
  // Not std::filesystem::absolute: the mingw runtime's turns a share's
  // \\SERVER\SHARE\WC into the current drive's C:\SERVER\SHARE\WC.
  const std::wstring path = HostTextToWide(hostPath);
  std::wstring full = FullPath(path);
  if (full.empty()) return std::string(hostPath);
  // A device's name (CON.BBS) comes back as the device, \\.\CON: the path
  // tried is its directory's full path and the name.
  if (full.starts_with(L"\\\\.\\") && !path.starts_with(L"\\\\.\\")) {
    const size_t slash = path.find_last_of(L"\\/");
    const std::wstring directory =
        FullPath(slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash + 1));
    if (directory.empty()) return std::string(hostPath);
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    full = directory + (directory.ends_with(L'\\') ? L"" : L"\\") + name;
  }
  return WideToHostText(full);
}

bool OnShareOnHost(const std::string& hostPath) {
  if (hostPath.size() < 2 || hostPath[1] != ':') return false;
  const std::wstring root = HostTextToWide(hostPath.substr(0, 2) + "\\");
  return GetDriveTypeW(root.c_str()) == DRIVE_REMOTE;
}

}  // namespace visitlog
