// How the program reads a number from the start of a text (the conference
// switch, WCNODEID, DOOR.SYS lines) and puts it into an integer, and the
// small text rules every subsystem shares.
#include "base/text_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace visitlog {
namespace {

struct NumberCase {
  const char* Text;
  double Number;  // NumberFromText
  int16_t Int16;  // RoundToInt16 of that number
  int32_t Int32;  // RoundToInt32 of that number
};

const NumberCase kNumberCases[] = {
    // Decimal digits, blanks before them skipped; only the blank is skipped.
    {"12", 12, 12, 12},
    {"   12", 12, 12, 12},
    {"\t12", 0, 0, 0},
    {"007", 7, 7, 7},
    // An optional sign.
    {"+7", 7, 7, 7},
    {"-2", -2, -2, -2},
    {"+-1", 0, 0, 0},
    {"- 5", 0, 0, 0},
    // A fraction, rounded halves to the even neighbour.
    {"2.5", 2.5, 2, 2},
    {"3.5", 3.5, 4, 4},
    {"-2.5", -2.5, -2, -2},
    {"0.5", 0.5, 0, 0},
    {"1.5", 1.5, 2, 2},
    {"2.51", 2.51, 3, 3},
    {".5", 0.5, 0, 0},
    {"5.", 5, 5, 5},
    {"1.2.3", 1.2, 1, 1},
    // An exponent, with or without a sign.
    {"1e3", 1000, 1000, 1000},
    {"1E+2", 100, 100, 100},
    {"25e-1", 2.5, 2, 2},
    {"1e", 1, 1, 1},
    {"1e+", 1, 1, 1},
    {"1ex", 1, 1, 1},
    // Reading stops at the first character that cannot continue the number.
    {"12x", 12, 12, 12},
    {"12 34", 12, 12, 12},
    {"3,5", 3, 3, 3},
    {"7abc", 7, 7, 7},
    // No digits give 0.
    {"", 0, 0, 0},
    {"   ", 0, 0, 0},
    {"abc", 0, 0, 0},
    {".", 0, 0, 0},
    {"+", 0, 0, 0},
    {"e5", 0, 0, 0},
    // "&H" and hexadecimal digits, either case.
    {"&H1F", 31, 31, 31},
    {"&h1f", 31, 31, 31},
    {"  &HFF", 255, 255, 255},
    {"&HFFG", 255, 255, 255},
    {"&H", 0, 0, 0},
    {"&HG", 0, 0, 0},
    // "&O", or "&" followed by digits, and octal digits.
    {"&O17", 15, 15, 15},
    {"&o17", 15, 15, 15},
    {"&17", 15, 15, 15},
    {"&18", 1, 1, 1},
    {"&9", 0, 0, 0},
    {"&O", 0, 0, 0},
    {"&", 0, 0, 0},
    {"&x1", 0, 0, 0},
    {"-&H10", 0, 0, 0},
    // Into an integer, held to the type's range.
    {"32767", 32767, 32767, 32767},
    {"40000", 40000, 32767, 40000},
    {"-40000", -40000, -32768, -40000},
    {"3e9", 3e9, 32767, 2147483647},
    {"-3e9", -3e9, -32768, -2147483647 - 1},
};

TEST(TextRulesTest, NumberFromTextAndIntoAnInteger) {
  for (const NumberCase& c : kNumberCases) {
    const double number = NumberFromText(c.Text);
    EXPECT_DOUBLE_EQ(number, c.Number) << '"' << c.Text << '"';
    EXPECT_EQ(RoundToInt16(number), c.Int16) << '"' << c.Text << '"';
    EXPECT_EQ(RoundToInt32(number), c.Int32) << '"' << c.Text << '"';
  }
}

TEST(TextRulesTest, SmallTextHelpers) {
  // Upper-casing changes only a to z: code page 437 letters stay.
  EXPECT_EQ(UpperCase("az AZ 09 {}`~ \x82\x84\x94"), "AZ AZ 09 {}`~ \x82\x84\x94");
  EXPECT_EQ(UpperChar('q'), 'Q');
  EXPECT_EQ(UpperChar('\x81'), '\x81');
  // Trimming removes only the blank.
  EXPECT_EQ(LeftTrimBlanks("  \tA B  "), "\tA B  ");
  EXPECT_EQ(RightTrimBlanks("  A B \t  "), "  A B \t");
  EXPECT_EQ(LeftTrimBlanks("   "), "");
  EXPECT_EQ(RightTrimBlanks(""), "");
  // Fixed columns: cut or padded with blanks.
  EXPECT_EQ(PadOrCut("Springfield", 6), "Spring");
  EXPECT_EQ(PadOrCut("Ulm", 6), "Ulm   ");
  EXPECT_EQ(PadOrCut("", 2), "  ");
  EXPECT_EQ(Repeated('\xC4', 3), "\xC4\xC4\xC4");
  EXPECT_EQ(Repeated('x', 0), "");
  EXPECT_EQ(Repeated('x', -4), "");
  // A number in running text: a blank, or the minus sign, before the digits.
  EXPECT_EQ(NumberInText(12), " 12");
  EXPECT_EQ(NumberInText(0), " 0");
  EXPECT_EQ(NumberInText(-7), "-7");
  // Clock texts: the last two digits, with a leading zero.
  EXPECT_EQ(TwoDigits(7), "07");
  EXPECT_EQ(TwoDigits(0), "00");
  EXPECT_EQ(TwoDigits(23), "23");
  EXPECT_EQ(TwoDigits(2026), "26");
}

}  // namespace
}  // namespace visitlog
