// Today's date: the day key and the date line, with the program's own
// weekday count, checked against dates of record and the C library.
#include "board/calendar.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <set>
#include <string>

namespace visitlog {
namespace {

struct DateCase {
  int Year, Month, Day;
  const char* DateLine;
  int32_t DayKey;
  const char* DayText;
};

const DateCase kDates[] = {
    {1992, 3, 15, "Sunday, March 15, 1992", 920315, " 15"},
    {1980, 1, 1, "Tuesday, January 1, 1980", 800101, " 1"},
    {1999, 12, 31, "Friday, December 31, 1999", 991231, " 31"},
    {2000, 2, 29, "Tuesday, February 29, 2000", 229, " 29"},
    {2000, 3, 1, "Wednesday, March 1, 2000", 301, " 1"},
    {2100, 3, 1, "Monday, March 1, 2100", 301, " 1"},
    {2003, 1, 5, "Sunday, January 5, 2003", 30105, " 5"},
    {2000, 1, 1, "Saturday, January 1, 2000", 101, " 1"},
    {1992, 4, 15, "Wednesday, April 15, 1992", 920415, " 15"},
    {1899, 1, 1, "Sunday, January 1, 1899", 990101, " 1"},  // the count's day 0
};

class CalendarDateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(CalendarDateTest, KeyAndDateLine) {
  const DateCase& c = GetParam();
  CalendarDate date = BuildCalendarDate(c.Year, c.Month, c.Day);
  EXPECT_EQ(date.DateLine, c.DateLine);
  EXPECT_EQ(date.DayKey, c.DayKey);
  EXPECT_EQ(date.DayText, c.DayText);
  EXPECT_EQ(date.YearText, " " + std::to_string(c.Year));
}

INSTANTIATE_TEST_SUITE_P(Dates, CalendarDateTest, ::testing::ValuesIn(kDates));

TEST(CalendarTest, LeapYears) {
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(1992));
  EXPECT_TRUE(IsLeapYear(2400));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2100));
  EXPECT_FALSE(IsLeapYear(1999));
}

// Every day from 1900 to 2100: the weekday and the whole date line agree
// with the C library's calendar, and the day keys of one century differ.
TEST(CalendarTest, EveryDayAgreesWithTheCLibrary) {
  std::set<int32_t> keysOfCentury;
  int days = 0;
  for (int year = 1900; year <= 2100; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= 31; ++day) {
        std::tm want{};
        want.tm_year = year - 1900;
        want.tm_mon = month - 1;
        want.tm_mday = day;
        want.tm_hour = 12;
        auto t = timegm(&want);  // 64 bits wide on every host the tests run on
        std::tm got{};
        gmtime_r(&t, &got);
        if (got.tm_mday != day) break;  // past the month's end
        ++days;
        ASSERT_EQ(WeekdayIndex(year, month, day), got.tm_wday)
            << year << "-" << month << "-" << day;
        char line[64];
        std::strftime(line, sizeof line, "%A, %B %d, %Y", &got);
        std::string expected = line;
        // strftime writes the day with two digits; the date line has none extra.
        size_t comma = expected.find(", ") + 2;
        size_t blank = expected.find(' ', comma);
        if (expected[blank + 1] == '0') expected.erase(blank + 1, 1);
        ASSERT_EQ(BuildCalendarDate(year, month, day).DateLine, expected);
        if (year >= 1901 && year <= 2000) {
          keysOfCentury.insert(BuildCalendarDate(year, month, day).DayKey);
        }
      }
    }
  }
  EXPECT_EQ(days, 201 * 365 + 49);  // 49 leap years: 1904 to 2096
  EXPECT_EQ(keysOfCentury.size(), 36525u) << "a day key names one day of a century";
}

}  // namespace
}  // namespace visitlog

namespace visitlog {
namespace {

// The day after: months, years and the two-digit year of the key roll over,
// leap years by the full year.
TEST(CalendarTest, NextDayKeyRollsMonthsAndYears) {
  const struct {
    int Year, Month, Day;
    int32_t Next;
  } cases[] = {
      {2026, 12, 22, 261223}, {2026, 12, 31, 270101}, {1999, 12, 31, 101},   {2009, 12, 31, 100101},
      {1992, 2, 28, 920229},  {1992, 2, 29, 920301},  {1993, 2, 28, 930301}, {2000, 2, 28, 229},
      {2100, 2, 28, 301},     {2026, 4, 30, 260501},  {2026, 1, 31, 260201}, {2026, 3, 31, 260401},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BuildCalendarDate(c.Year, c.Month, c.Day).NextDayKey, c.Next)
        << c.Year << "-" << c.Month << "-" << c.Day;
  }
}

// Over two centuries, the day after each day is the next day the C library
// counts.
TEST(CalendarTest, NextDayKeyAgreesWithTheCLibrary) {
  std::tm start{};
  start.tm_year = 1900 - 1900;
  start.tm_mon = 0;
  start.tm_mday = 1;
  start.tm_hour = 12;
  auto t = timegm(&start);
  for (int i = 0; i < 366 * 201; ++i, t += 86400) {
    std::tm day{};
    std::tm next{};
    auto after = t + 86400;
    gmtime_r(&t, &day);
    gmtime_r(&after, &next);
    const int32_t want = (next.tm_year % 100) * 10000 + (next.tm_mon + 1) * 100 + next.tm_mday;
    ASSERT_EQ(BuildCalendarDate(day.tm_year + 1900, day.tm_mon + 1, day.tm_mday).NextDayKey, want)
        << day.tm_year + 1900 << "-" << day.tm_mon + 1 << "-" << day.tm_mday;
  }
}

// Day numbers step through the calendar as the C library does, and the
// weekday is the day number's remainder by seven (day 0 is a Sunday).
TEST(CalendarTest, DayNumbersAgreeWithTheCLibrary) {
  std::tm start{};
  start.tm_year = 1899 - 1900;
  start.tm_mon = 0;
  start.tm_mday = 1;
  start.tm_hour = 12;
  auto t = timegm(&start);
  for (int number = 0; number < 366 * 250; ++number, t += 86400) {
    std::tm day{};
    gmtime_r(&t, &day);
    const CivilDate date{day.tm_year + 1900, day.tm_mon + 1, day.tm_mday};
    ASSERT_EQ(DayNumberOf(date), number) << IsoDateText(date);
    ASSERT_EQ(DateOfDayNumber(number), date) << number;
    ASSERT_EQ(number % 7, WeekdayIndex(date.Year, date.Month, date.Day)) << IsoDateText(date);
  }
  EXPECT_EQ(DateOfDayNumber(-1), (CivilDate{1898, 12, 31}));
  EXPECT_EQ(DayNumberOf(CivilDate{1898, 12, 31}), -1);
}

// A day key's two-digit year is read within the hundred years that end ten
// years after the year given; keys that name no date give nothing.
TEST(CalendarTest, DateOfDayKeyReadsTheCentury) {
  const struct {
    int32_t Key;
    int NearYear;
    std::optional<CivilDate> Date;
  } cases[] = {
      {261222, 2026, CivilDate{2026, 12, 22}},
      {270101, 2026, CivilDate{2027, 1, 1}},
      {361231, 2026, CivilDate{2036, 12, 31}},
      {370101, 2026, CivilDate{1937, 1, 1}},
      {991231, 2026, CivilDate{1999, 12, 31}},
      {101, 2026, CivilDate{2000, 1, 1}},
      {920315, 1992, CivilDate{1992, 3, 15}},
      {101, 1995, CivilDate{2000, 1, 1}},
      {229, 2026, CivilDate{2000, 2, 29}},
      {10229, 2026, std::nullopt},
      {261301, 2026, std::nullopt},
      {261200, 2026, std::nullopt},
      {260431, 2026, std::nullopt},
      {-1, 2026, std::nullopt},
      {1000101, 2026, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DateOfDayKey(c.Key, c.NearYear), c.Date) << c.Key;
}

TEST(CalendarTest, IsoDatesBothWays) {
  EXPECT_EQ(IsoDateText(CivilDate{2026, 12, 22}), "2026-12-22");
  EXPECT_EQ(IsoDateText(CivilDate{1992, 3, 5}), "1992-03-05");
  EXPECT_EQ(ReadIsoDate("2026-12-22"), (CivilDate{2026, 12, 22}));
  EXPECT_EQ(ReadIsoDate("2024-02-29"), (CivilDate{2024, 2, 29}));
  for (const char* bad : {"2026-1-22", "2026-13-01", "2025-02-29", "2026-12-32", "26-12-22",
                          "2026/12/22", "2026-12-2x", "", " 2026-12-22", "2026-12-00"}) {
    EXPECT_EQ(ReadIsoDate(bad), std::nullopt) << bad;
  }
}

}  // namespace
}  // namespace visitlog
