// Code page 437, the board's character set, shown in the terminal's UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace visitlog {

// The code page 437 characters the program draws with, by name.
namespace cp437 {
inline constexpr char kSingleTopLeft = '\xda';      // ┌
inline constexpr char kSingleTopRight = '\xbf';     // ┐
inline constexpr char kSingleBottomLeft = '\xc0';   // └
inline constexpr char kSingleBottomRight = '\xd9';  // ┘
inline constexpr char kSingleHorizontal = '\xc4';   // ─
inline constexpr char kSingleVertical = '\xb3';     // │
inline constexpr char kDoubleTopLeft = '\xd5';      // ╒ (double rule, single side)
inline constexpr char kDoubleTopRight = '\xb8';     // ╕
inline constexpr char kDoubleBottomLeft = '\xd4';   // ╘
inline constexpr char kDoubleBottomRight = '\xbe';  // ╛
inline constexpr char kDoubleHorizontal = '\xcd';   // ═
inline constexpr char kLightShade = '\xb0';         // ░
inline constexpr char kFullBlock = '\xdb';          // █
inline constexpr char kLeftGuillemet = '\xae';      // «
inline constexpr char kRightGuillemet = '\xaf';     // »
inline constexpr char kSmallAlpha = '\xe0';         // α
inline constexpr char kMiddleDot = '\xfa';          // ·
}  // namespace cp437

// The upper case of a to z; every other byte stays as it is: the code
// page's letters above 127 are never changed (the board's own rule).
inline constexpr char UpperChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string_view Cp437Glyph(uint8_t code);
// The same glyph as its one UTF-16 code unit (every glyph lies in the Basic
// Multilingual Plane), for consoles that take UTF-16 text.
char16_t Cp437Utf16(uint8_t code);
std::string Cp437ToUtf8(std::string_view text);
// The code page 437 byte for the character `c` of a Unicode text: below 128
// the byte itself, as a text file holds it (a tab is a tab); above, the byte
// whose glyph `c` is. False when the code page has no such character.
bool Cp437FromUnicode(char32_t c, uint8_t* code);

}  // namespace visitlog
