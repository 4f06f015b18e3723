// Code page 437 glyphs in both encodings the consoles take.
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace visitlog {
namespace {

TEST(Cp437Test, Utf16GlyphsAreTheUtf8GlyphsOfEveryByte) {
  // Points chosen by hand from the PC character set: a control byte, a
  // printable, a letter above 127, a box corner, the shade, the last byte.
  const std::pair<int, char16_t> known[] = {
      {0x00, u' '},      {0x01, u'\u263a'}, {0x1b, u'\u2190'}, {0x41, u'A'},      {0x7f, u'\u2302'},
      {0x80, u'\u00c7'}, {0xb0, u'\u2591'}, {0xda, u'\u250c'}, {0xe0, u'\u03b1'}, {0xff, u'\u00a0'},
  };
  for (auto [code, unit] : known) EXPECT_EQ(Cp437Utf16(static_cast<uint8_t>(code)), unit) << code;
  for (int code = 0; code < 256; ++code) {
    char16_t unit = Cp437Utf16(static_cast<uint8_t>(code));
    // Encode the unit as UTF-8 here, independently of the table's decoder.
    std::string utf8;
    if (unit < 0x80) {
      utf8 = static_cast<char>(unit);
    } else if (unit < 0x800) {
      utf8 = {static_cast<char>(0xc0 | (unit >> 6)), static_cast<char>(0x80 | (unit & 0x3f))};
    } else {
      utf8 = {static_cast<char>(0xe0 | (unit >> 12)),
              static_cast<char>(0x80 | ((unit >> 6) & 0x3f)),
              static_cast<char>(0x80 | (unit & 0x3f))};
    }
    EXPECT_EQ(utf8, Cp437Glyph(static_cast<uint8_t>(code))) << code;
    EXPECT_TRUE(unit >= 0x20) << "no glyph is a control code: " << code;
  }
}

}  // namespace
}  // namespace visitlog
