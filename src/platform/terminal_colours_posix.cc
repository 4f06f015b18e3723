/*
 * Decides on colour from the environment first and the compiled terminfo entry second. The entry
 * is looked for directory by directory: the first file that parses ends the search, and one that
 * does not is passed over like a missing one. An empty result thus means that no entry could be
 * read, while -1 means that the entry read gives no number of colours; the final decision treats
 * the two in opposite ways.
 */
#include "platform/terminal_colours.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace visitlog {

namespace {

// The compiled terminfo format: a header of six 16-bit little-endian
// numbers (magic, size of the names, number of booleans, of numbers, of
// strings, size of the string table), the names, one byte per boolean, a
// pad byte to an even offset, then the numbers: 16 bits each in the classic
// format, 32 bits in the extended one. "colors" is number 13.
constexpr int kClassicMagic = 0432;
constexpr int kExtendedMagic = 01036;
constexpr int kColoursNumber = 13;
constexpr size_t kHeaderSize = 12;
constexpr std::streamsize kLongestEntry = 1 << 16;

// The caller makes sure that at + 1 is inside bytes. The casts keep bytes from 0x80 up from being
// sign-extended where char is signed.
int Le16(const std::string& bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8);
}

std::optional<int> ColoursOfEntry(const std::string& bytes) {
  if (bytes.size() < kHeaderSize) return std::nullopt;
  int magic = Le16(bytes, 0);
  if (magic != kClassicMagic && magic != kExtendedMagic) return std::nullopt;
  size_t numberSize = magic == kExtendedMagic ? 4 : 2;
  size_t offset =
      kHeaderSize + static_cast<size_t>(Le16(bytes, 2)) + static_cast<size_t>(Le16(bytes, 4));
  // With 20 bytes of names and 37 booleans, 12 + 20 + 37 = 69 becomes 70, so the colours are at 70
  // + 13 * 2 = 96 in the classic format and at 70 + 13 * 4 = 122 in the extended one.
  if (offset % 2 == 1) ++offset;
  int numbers = Le16(bytes, 6);
  if (numbers <= kColoursNumber) return -1;
  size_t at = offset + kColoursNumber * numberSize;
  if (at + numberSize > bytes.size()) return std::nullopt;
  int64_t value = Le16(bytes, at);
  if (numberSize == 4) {
    value |= static_cast<int64_t>(Le16(bytes, at + 2)) << 16;
    value = static_cast<int32_t>(static_cast<uint32_t>(value));
  } else {
    // Brings the sign back: 0xFFFF becomes -1, a number the entry does not have.
    value = static_cast<int16_t>(static_cast<uint16_t>(value));
  }
  return value < 0 ? -1 : static_cast<int>(value);
}

std::vector<std::string> SearchDirectories() {
  std::vector<std::string> dirs;
  if (const char* own = std::getenv("TERMINFO"); own != nullptr && *own != '\0')
    dirs.push_back(own);
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    dirs.push_back(std::string(home) + "/.terminfo");
  }
  if (const char* list = std::getenv("TERMINFO_DIRS"); list != nullptr) {
    std::string all = list;
    size_t start = 0;
    // With <=, an empty last item counts too: "a:" gives a and then the default directory.
    while (start <= all.size()) {
      size_t end = all.find(':', start);
      if (end == std::string::npos) end = all.size();
      std::string dir = all.substr(start, end - start);
      dirs.push_back(dir.empty() ? "/usr/share/terminfo" : dir);
      start = end + 1;
    }
  }
  for (const char* dir : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"})
    dirs.push_back(dir);
  return dirs;
}

}  // namespace

std::optional<int> TerminfoColours(std::string_view term) {
  // A name is one file name: nothing that leaves the directory.
  if (term.empty() || term.find('/') != std::string_view::npos || term[0] == '.')
    return std::nullopt;
  const char hex[] = "0123456789abcdef";
  uint8_t first = static_cast<uint8_t>(term[0]);
  std::string letterDir(1, term[0]);
  // The entry xterm is looked for under x and under 78, the letter's code in hex, as some hosts
  // name the directories.
  std::string hexDir = {hex[first >> 4], hex[first & 15]};
  for (const std::string& dir : SearchDirectories()) {
    for (const std::string& sub : {letterDir, hexDir}) {
      std::string path = dir;
      path += "/";
      path += sub;
      path += "/";
      path += term;
      std::ifstream file(path, std::ios::binary);
      if (!file) continue;
      std::string bytes(static_cast<size_t>(kLongestEntry), '\0');
      file.read(bytes.data(), kLongestEntry);
      bytes.resize(static_cast<size_t>(file.gcount()));
      if (std::optional<int> colours = ColoursOfEntry(bytes)) return colours;
    }
  }
  return std::nullopt;
}

bool ColoursAllowed() {
  if (const char* noColour = std::getenv("NO_COLOR"); noColour != nullptr && *noColour != '\0') {
    return false;
  }
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

bool TerminalShowsColour() {
  if (!ColoursAllowed()) return false;
  // TERM cannot be null here, because ColoursAllowed has already refused that case.
  std::optional<int> colours = TerminfoColours(std::getenv("TERM"));
  return !colours || *colours >= 8;
}

}  // namespace visitlog
