// DOS paths on POSIX hosts: drive letters by setting, either separator,
// components matched without regard to case (dos_path.h).
#include "platform/dos_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos_path_host.h"
#include "platform/failure.h"

namespace visitlog {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  }
  return true;
}

// The characters of a UTF-8 name, or false when it is not UTF-8.
bool DecodeUtf8(std::string_view text, std::u32string* out) {
  out->clear();
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80    ? 1
                          : lead >= 0xF0 ? 4
                          : lead >= 0xE0 ? 3
                          : lead >= 0xC2 ? 2
                                         : 0;
    if (length == 0 || i + length > text.size()) return false;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    out->push_back(c);
    i += length;
  }
  return true;
}

// Capitals for the letters whose two cases code page 437 holds (a to z, and
// the accented ones such as u and U with two dots: Latin-1 letters), as a
// DOS or Windows name lookup would not tell them apart.
char32_t UpperLetter(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - ('a' - 'A');
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
  return c;
}

// A board text's code page 437 bytes against a host name in UTF-8: the
// same characters, letter case aside.
bool SameCharacters(std::string_view hostName, std::string_view boardText) {
  std::u32string name;
  if (!DecodeUtf8(hostName, &name) || name.size() != boardText.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char32_t board = Cp437Utf16(static_cast<uint8_t>(boardText[i]));
    if (UpperLetter(name[i]) != UpperLetter(board)) return false;
  }
  return true;
}

bool HasEightBitBytes(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// A name component as DOS and Windows take it: trailing dots and blanks
// dropped ("DATA2." is DATA2); "." and ".." stay as they are.
std::string_view WithoutTrailingDots(std::string_view component) {
  const size_t end = component.find_last_not_of(". ");
  if (end == std::string_view::npos) return component;
  return component.substr(0, end + 1);
}

bool Exists(const std::string& path, bool* isDirectory) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  *isDirectory = S_ISDIR(info.st_mode);
  return true;
}

// The entry of `directory` whose name equals `name` ignoring case, byte for
// byte or, for a name with code page 437 letters, character for character
// in the host's UTF-8. The entry that holds exactly the name's characters,
// case and all, wins (a board text of "\x84RGER", a-umlaut, names the host's
// "\u00e4RGER" even beside an "\u00c4RGER"); else the first in sorted order
// when there are several, so the choice is repeatable.
bool FindIgnoringCase(const std::string& directory, std::string_view name, std::string* found) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return false;
  const bool eightBit = HasEightBitBytes(name);
  const std::string exactCharacters = eightBit ? Cp437ToUtf8(name) : std::string(name);
  std::vector<std::string> matches;
  bool exact = false;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name == exactCharacters) {
      *found = entry->d_name;
      exact = true;
      break;
    }
    if (SameIgnoringCase(entry->d_name, name) ||
        (eightBit && SameCharacters(entry->d_name, name))) {
      matches.emplace_back(entry->d_name);
    }
  }
  closedir(dir);
  if (exact) return true;
  if (matches.empty()) return false;
  *found = *std::min_element(matches.begin(), matches.end());
  return true;
}

std::string Join(const std::string& base, std::string_view component) {
  if (base.empty()) return std::string(component);
  if (base.back() == '/') return base + std::string(component);
  return base + "/" + std::string(component);
}

int Missing(const std::string& tried, std::string reason, std::string* hostPath, std::string* why) {
  *hostPath = tried;
  *why = std::move(reason);
  return kPathNotFound;
}

}  // namespace

int ResolveOnHost(std::string_view dosPath, std::string* hostPath, std::string* why) {
  std::string text(dosPath);
  std::replace(text.begin(), text.end(), '\\', '/');

  std::string base;  // the directory reached so far ("" is the current one)
  size_t start = 0;
  if (const char drive = DriveLetterOf(text)) {
    const char* mapped = std::getenv(DriveSettingName(drive).c_str());
    if (mapped == nullptr || *mapped == '\0') {
      return Missing(std::string(dosPath),
                     std::string("drive ") + drive + ": is not mapped; set " +
                         DriveSettingName(drive) + " to the host directory for it",
                     hostPath, why);
    }
    base = mapped;
    start = 2;
    if (base.empty()) base = "/";
  } else if (!text.empty() && text[0] == '/') {
    base = "/";
    start = 1;
  }

  std::vector<std::string_view> components;
  std::string_view rest(text);
  rest.remove_prefix(start);
  while (true) {
    size_t slash = rest.find('/');
    components.push_back(rest.substr(0, slash));
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }

  for (size_t i = 0; i < components.size(); ++i) {
    std::string_view component = WithoutTrailingDots(components[i]);
    bool last = i + 1 == components.size();
    if (component.empty()) {
      if (last && !base.empty() && base.back() != '/') base += '/';
      continue;
    }
    if (component == "." || component == "..") {
      base = Join(base, component);
      continue;
    }
    std::string exact = Join(base, component);
    bool isDirectory = false;
    std::string chosen;
    if (Exists(exact, &isDirectory)) {
      chosen = exact;
    } else {
      std::string match;
      if (FindIgnoringCase(base, component, &match)) {
        chosen = Join(base, match);
        Exists(chosen, &isDirectory);
      } else if (last) {
        base = exact;  // a file not there yet: its name as written
        break;
      } else {
        return Missing(exact, "no such directory", hostPath, why);
      }
    }
    if (!last && !isDirectory) return Missing(chosen, "not a directory", hostPath, why);
    base = chosen;
  }
  *hostPath = base.empty() ? std::string(".") : base;
  return kNoFailure;
}

// Resolving a path follows every component: what resolves is there.
int FindDirectoryOnHost(std::string_view dosDirectory, std::string* hostPath, std::string* why) {
  return ResolveOnHost(dosDirectory, hostPath, why);
}

std::string AbsoluteOnHost(std::string_view hostPath) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(hostPath), error);
  if (error) return std::string(hostPath);
  return path.lexically_normal().string();
}

bool OnShareOnHost(const std::string& hostPath) {
  struct statfs info {};
  if (statfs(hostPath.c_str(), &info) != 0) return false;
  // The file systems' magic numbers (linux/magic.h, and cifs's own).
  switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
      return true;
    default:
      return false;
  }
}

}  // namespace visitlog
