#include "windows_text.h"

#include <map>

#include "platform/cp437.h"

namespace visitlog::tools {

std::string AsWindowsText(std::string_view utf8) {
  // The glyphs of the bytes 128 to 255 (the bytes below are ASCII, or
  // control bytes that are never written as such).
  static const std::map<std::string, char> kByteOfGlyph = [] {
    std::map<std::string, char> bytes;
    for (int code = 128; code < 256; ++code) {
      bytes[std::string(Cp437Glyph(static_cast<uint8_t>(code)))] = static_cast<char>(code);
    }
    return bytes;
  }();
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    const std::string character(utf8.substr(i, length));
    i += length;
    if (character == "\n") {
      out += "\r\n";
    } else if (length == 1) {
      out += (lead < 0x20 || lead == 0x7f) ? '?' : static_cast<char>(lead);
    } else {
      auto found = kByteOfGlyph.find(character);
      out += found != kByteOfGlyph.end() ? found->second : '?';
    }
  }
  return out;
}

}  // namespace visitlog::tools
