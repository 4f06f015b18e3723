// The host-neutral half of DOS paths: a path the host cannot follow as a
// failure the sysop can read, and host paths in people's form. The host's
// half (dos_path_host.h) is dos_path_posix.cc or dos_path_win32.cc.
#include "platform/dos_path.h"

#include <utility>

#include "platform/cp437.h"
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
  if (hostPath.size() >= 2 && hostPath[1] == ':') return HostTextForPeople(hostPath);
  // A path below a root of its own (a share, \\server\share\..., or Windows'
  // \\?\ and \\.\ forms, in which "." and ".." are names) is whole already:
  // it is shown as it was tried.
  if (hostPath.size() >= 2 && IsSeparator(hostPath[0]) && IsSeparator(hostPath[1])) {
    return HostTextForPeople(hostPath);
  }
  return HostTextForPeople(AbsoluteOnHost(hostPath));
}

std::string HostTextForPeople(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // The length of a well-formed UTF-8 sequence starting here, or 0.
    size_t length = 0;
    if (lead >= 0x20 && lead < 0x7f) {
      length = 1;
    } else if (lead >= 0xc2 && lead <= 0xf4) {
      const size_t want = lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
      bool whole = at + want <= text.size();
      for (size_t k = 1; whole && k < want; ++k) {
        whole = (static_cast<unsigned char>(text[at + k]) & 0xc0) == 0x80;
      }
      if (whole) {
        const auto second = static_cast<unsigned char>(text[at + 1]);
        // Overlong forms, UTF-16 surrogates and code points past U+10FFFF.
        const bool refused = (lead == 0xe0 && second < 0xa0) || (lead == 0xed && second >= 0xa0) ||
                             (lead == 0xf0 && second < 0x90) || (lead == 0xf4 && second >= 0x90);
        // C1 control characters (U+0080 to U+009F).
        const bool control = lead == 0xc2 && second < 0xa0;
        if (!refused && !control) length = want;
      }
    }
    if (length == 0) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      shown += '<';
      shown += kHex[lead >> 4];
      shown += kHex[lead & 15];
      shown += '>';
      ++at;
    } else {
      shown.append(text.substr(at, length));
      at += length;
    }
  }
  return shown;
}

bool NamesDosDevice(std::string_view dosPath) {
  const size_t start = dosPath.find_last_of("\\/:");
  std::string_view name = start == std::string_view::npos ? dosPath : dosPath.substr(start + 1);
  name = name.substr(0, name.find('.'));
  const size_t end = name.find_last_not_of(' ');
  name = end == std::string_view::npos ? std::string_view() : name.substr(0, end + 1);
  std::string upper(name);
  for (char& c : upper) c = UpperChar(c);
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CLOCK$", "CONIN$", "CONOUT$"}) {
    if (upper == device) return true;
  }
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
         upper[3] >= '1' && upper[3] <= '9';
}

bool IsOnShare(const std::string& hostPath) {
  if (hostPath.size() >= 2 && IsSeparator(hostPath[0]) && IsSeparator(hostPath[1])) return true;
  return OnShareOnHost(hostPath);
}

std::string DriveSettingName(char drive) {
  return std::string("VISITLOG_DRIVE_") + UpperChar(drive);
}

char DriveLetterOf(std::string_view dosText) {
  if (dosText.size() < 2 || dosText[1] != ':') return 0;
  const char letter = UpperChar(dosText[0]);
  return letter >= 'A' && letter <= 'Z' ? letter : 0;
}

}  // namespace visitlog
