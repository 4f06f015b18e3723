/*
 * Turns the start of a text into a number, narrows numbers to 16 or 32 bits, and trims, pads and
 * rewrites texts. NumberFromText picks the reader by prefix, RadixNumber after "&" and
 * DecimalNumber otherwise, and hands on a double that RoundToInt16 and RoundToInt32 then bring
 * into range through one template. The functions share no state, so they can be called in any
 * order.
 */
#include "base/text_rules.h"

#include <cmath>
#include <limits>

namespace visitlog {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

double RadixNumber(std::string_view text, size_t pos, int radix) {
  double value = 0;
  for (; pos < text.size(); ++pos) {
    int digit = HexValue(text[pos]);
    // The radix test lets one digit table serve both bases: "&18" stops at the 8 and gives 1,
    // "&H18" gives 24.
    if (digit < 0 || digit >= radix) break;
    value = value * radix + digit;
  }
  return value;
}

double DecimalNumber(std::string_view text, size_t pos) {
  double sign = 1;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    if (text[pos] == '-') sign = -1;
    ++pos;
  }
  double value = 0;
  bool digits = false;
  for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
    value = value * 10 + (text[pos] - '0');
    digits = true;
  }
  if (pos < text.size() && text[pos] == '.') {
    double scale = 0.1;
    for (++pos; pos < text.size() && IsDigit(text[pos]); ++pos) {
      value += (text[pos] - '0') * scale;
      scale /= 10;
      digits = true;
    }
  }
  // A sign or a point without a digit is no number, while ".5" and "5." both count.
  if (!digits) return 0;
  if (pos < text.size() &&
      (text[pos] == 'E' || text[pos] == 'e' || text[pos] == 'D' || text[pos] == 'd')) {
    size_t p = pos + 1;
    int expSign = 1;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
      if (text[p] == '-') expSign = -1;
      ++p;
    }
    int exponent = 0;
    bool expDigits = false;
    for (; p < text.size() && IsDigit(text[p]); ++p) {
      // Growth stops once the exponent has five digits, so a long run of digits cannot overflow
      // the int; the remaining digits are still read past.
      if (exponent < 10000) exponent = exponent * 10 + (text[p] - '0');
      expDigits = true;
    }
    // An exponent mark without digits is ignored: "5E+" gives 5.
    if (expDigits) value *= std::pow(10.0, expSign * exponent);
  }
  return sign * value;
}

template <typename Int>
Int RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  double rounded = std::nearbyint(value);  // the default rounding mode: halves to even
  // The range is tested before the cast, because converting a double that the integer type cannot
  // hold is undefined. For int16_t, 40000 gives 32767; 2.5 gives 2 and 3.5 gives 4.
  if (rounded >= static_cast<double>(std::numeric_limits<Int>::max())) {
    return std::numeric_limits<Int>::max();
  }
  if (rounded <= static_cast<double>(std::numeric_limits<Int>::min())) {
    return std::numeric_limits<Int>::min();
  }
  return static_cast<Int>(rounded);
}

}  // namespace

double NumberFromText(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (pos < text.size() && text[pos] == '&') {
    ++pos;
    if (pos < text.size() && (text[pos] == 'H' || text[pos] == 'h')) {
      return RadixNumber(text, pos + 1, 16);
    }
    if (pos < text.size() && (text[pos] == 'O' || text[pos] == 'o')) ++pos;
    return RadixNumber(text, pos, 8);
  }
  double value = DecimalNumber(text, pos);
  // "1E999" overflows to infinity and "0E999" becomes 0 times infinity, which is NaN; both come
  // back as 0.
  return std::isfinite(value) ? value : 0;
}

int16_t RoundToInt16(double value) {
  return RoundHalfEven<int16_t>(value);
}
int32_t RoundToInt32(double value) {
  return RoundHalfEven<int32_t>(value);
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperChar(c);
  return out;
}

std::string TwoDigits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10);
}

std::string LeftTrimBlanks(std::string_view text) {
  size_t start = text.find_first_not_of(' ');
  // A text of blanks only has no start, and substr would throw on npos.
  return start == std::string_view::npos ? std::string() : std::string(text.substr(start));
}

std::string RightTrimBlanks(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

std::string PadOrCut(std::string_view text, size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string Repeated(char c, int count) {
  // A negative count cast straight to size_t would ask for an enormous string.
  return std::string(count > 0 ? static_cast<size_t>(count) : 0, c);
}

std::string NumberInText(int64_t value) {
  if (value < 0) return "-" + std::to_string(-value);
  return " " + std::to_string(value);
}

std::string ShownCallerText(std::string_view text) {
  std::string shown(text);
  for (char& c : shown) c = ShownCallerByte(c);
  return shown;
}

}  // namespace visitlog
