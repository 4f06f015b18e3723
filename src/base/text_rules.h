// Texts and numbers the way the whole program reads and writes them: code
// page 437 texts where upper-casing changes only a to z and left-trimming
// removes only the blank, numbers read from the start of a text and rounded
// halves to even.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cp437.h"

namespace visitlog {

// The number at the start of a text: leading blanks skipped; decimal digits
// with an optional sign, fraction and exponent, or "&H" and hexadecimal
// digits, or "&O" (or "&" alone) and octal digits; reading stops at the
// first character that cannot continue the number; no number gives 0.
double NumberFromText(std::string_view text);

// Nearest integer, halves to the even neighbour, held to the type's range.
int16_t RoundToInt16(double value);
int32_t RoundToInt32(double value);

// The upper case of a text, byte by byte by UpperChar (platform/cp437.h).
std::string UpperCase(std::string_view text);
// n's last two digits, with a leading zero: 7 gives "07", 14 gives "14".
std::string TwoDigits(int n);
std::string LeftTrimBlanks(std::string_view text);
std::string RightTrimBlanks(std::string_view text);
// Cut to `width` characters or padded with blanks to it.
std::string PadOrCut(std::string_view text, size_t width);
// `count` copies of `c`; none for a count below 1.
std::string Repeated(char c, int count);
// A number in running text: a blank (or the minus sign) and the digits.
std::string NumberInText(int64_t value);

// A caller's own texts must never form a board code nor reach a caller's
// terminal as a control code. Every "@" in them is shown as byte 224, the
// small alpha, which the board shows as plain text and which looks most like
// the letter inside an "@"; every control byte (below 32, and 127: ESC, BEL,
// BS, CR, LF, Ctrl-Z and the rest) as byte 250, the middle dot. One byte for
// one, so columns keep their widths. The store keeps the texts as given.
constexpr char ShownCallerByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (b < 32 || b == 127) return cp437::kMiddleDot;
  return c == '@' ? cp437::kSmallAlpha : c;
}
// A whole text, each byte by ShownCallerByte.
std::string ShownCallerText(std::string_view text);

}  // namespace visitlog
