// What a Windows build writes for a text where no console shows it, made
// here from the Linux build's text for the comparisons of the two: lines
// ended by CR LF, code page 437 bytes (the code page of the consoles and
// the Wine prefixes the checks use), "?" for a character that code page
// has no printable byte for. The Windows build gets there by the system's
// own code page tables; this takes the program's glyph table backwards.
#pragma once

#include <string>
#include <string_view>

namespace visitlog::tools {

std::string AsWindowsText(std::string_view utf8);

}  // namespace visitlog::tools
