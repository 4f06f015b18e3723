// Code page 437, the board's character set, shown in the terminal's UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace visitlog {

std::string_view Cp437Glyph(uint8_t code);
std::string Cp437ToUtf8(std::string_view text);

}  // namespace visitlog
