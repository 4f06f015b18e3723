/*
 * Computes weekdays, day keys, day numbers and date texts from plain year, month and day values.
 * BuildCalendarDate gathers the key, the next day's key and the words for one day, while
 * DayNumberOf and DateOfDayNumber convert between a date and a running count and undo each other.
 * DateOfDayKey and ReadIsoDate check their input and return nothing for a day that does not exist;
 * the other functions expect a valid date.
 */
#include "board/calendar.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace visitlog {

namespace {

// The name is the stem followed by "day".
constexpr std::string_view kWeekdayStems[7] = {"Sun",   "Mon", "Tues", "Wednes",
                                               "Thurs", "Fri", "Satur"};

struct MonthRow {
  std::string_view Name;
  int Days;  // in a common year
};

constexpr MonthRow kMonths[12] = {
    {"January", 31},   {"February", 28}, {"March", 31},    {"April", 30},
    {"May", 31},       {"June", 30},     {"July", 31},     {"August", 31},
    {"September", 30}, {"October", 31},  {"November", 30}, {"December", 31},
};

// Sunday, 1 January 1899 is day 0 of the count.
constexpr int kCountStartYear = 1899;

// Keeps table lookups in bounds: a month outside 1 to 12 is treated as January.
int MonthIndex(int month) {
  return month >= 1 && month <= 12 ? month - 1 : 0;
}

}  // namespace

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int WeekdayIndex(int year, int month, int day) {
  // Each whole year counts only by its excess over 52 weeks.
  int s = 0;
  // A common year is 52 weeks and 1 day, a leap year 52 weeks and 2 days. For 15 March 1992 the
  // years give 115, the months 59, the leap day 1 and the day 14: 189 is a multiple of 7, so
  // Sunday.
  for (int y = kCountStartYear; y < year; ++y) s += IsLeapYear(y) ? 2 : 1;
  for (int m = 1; m < month && m <= 12; ++m) s += kMonths[m - 1].Days;
  if (month > 2 && IsLeapYear(year)) s += 1;
  s += day - 1;
  int index = s % 7;
  // The remainder of a negative sum is negative in C++, so it is moved up into 0 to 6.
  return index < 0 ? index + 7 : index;
}

int DaysInMonth(int year, int month) {
  return kMonths[MonthIndex(month)].Days + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

int32_t DayKeyOf(int year, int month, int day) {
  return (year % 100) * 10000 + month * 100 + day;
}

namespace {

// The day after, rolling the month and the year (and with it the two-digit
// year of the key, 99 to 00).
int32_t NextDayKeyOf(int year, int month, int day) {
  if (day < DaysInMonth(year, month)) return DayKeyOf(year, month, day + 1);
  if (month < 12) return DayKeyOf(year, month + 1, 1);
  return DayKeyOf(year + 1, 1, 1);
}

}  // namespace

CalendarDate BuildCalendarDate(int year, int month, int day) {
  CalendarDate date;
  date.DayKey = DayKeyOf(year, month, day);
  date.NextDayKey = NextDayKeyOf(year, month, day);
  date.WeekdayName = WeekdayName(WeekdayIndex(year, month, day));
  date.MonthName = std::string(kMonths[MonthIndex(month)].Name);
  date.DayText = " " + std::to_string(day);
  date.YearText = " " + std::to_string(year);
  // DayText and YearText bring their own leading blanks, so none is added before them here.
  date.DateLine = date.WeekdayName + ", " + date.MonthName + date.DayText + "," + date.YearText;
  return date;
}

std::string WeekdayName(int weekdayIndex) {
  return std::string(kWeekdayStems[weekdayIndex >= 0 && weekdayIndex < 7 ? weekdayIndex : 0]) +
         "day";
}

namespace {

// Days from 1 March of year 0 to the date, by whole eras of 400 years (the
// Gregorian calendar repeats after each), so that no loop runs over years.
constexpr int DaysFromMarchOfYearZero(int year, int month, int day) {
  // Years run from March, so January and February belong to the year before and a leap day falls
  // at the very end.
  const int y = month <= 2 ? year - 1 : year;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yearOfEra = y - era * 400;
  // The months from March repeat in groups of five with 153 days; the division yields the days
  // before each month: 0 for March, 31 for April, 61 for May.
  const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra;
}

constexpr int kDayZero = DaysFromMarchOfYearZero(kCountStartYear, 1, 1);

}  // namespace

int DayNumberOf(const CivilDate& date) {
  return DaysFromMarchOfYearZero(date.Year, date.Month, date.Day) - kDayZero;
}

CivilDate DateOfDayNumber(int dayNumber) {
  const int z = dayNumber + kDayZero;
  // Division truncates toward zero, so a negative count is shifted first to round down to its own
  // era.
  const int era = (z >= 0 ? z : z - 146096) / 146097;
  const int dayOfEra = z - era * 146097;
  // Taking out the leap days first keeps the last day of a leap year in its year: day 1460 becomes
  // 1459, which gives year 3, not 4.
  const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int monthFromMarch = (5 * dayOfYear + 2) / 153;
  CivilDate date;
  date.Day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
  date.Month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  date.Year = yearOfEra + era * 400 + (date.Month <= 2 ? 1 : 0);
  return date;
}

std::optional<CivilDate> DateOfDayKey(int32_t dayKey, int nearYear) {
  if (dayKey < 0 || dayKey > 991231) return std::nullopt;
  const int twoDigits = dayKey / 10000;
  const int month = dayKey / 100 % 100;
  const int day = dayKey % 100;
  const int lastYear = nearYear + 10;
  // Steps back from the last year of the window to the nearest year with these two digits. With
  // nearYear 2024 the window ends in 2034: 92 gives 1992, 34 gives 2034 and 35 gives 1935.
  int year = lastYear - ((lastYear - twoDigits) % 100 + 100) % 100;
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  return CivilDate{year, month, day};
}

std::string IsoDateText(const CivilDate& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.Year, date.Month, date.Day);
  return text;
}

std::optional<CivilDate> ReadIsoDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto digits = [&](size_t at, size_t count) {
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
      // The -1 for a character that is no digit fails the range checks below, so signs and blanks
      // are refused.
      if (text[i] < '0' || text[i] > '9') return -1;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  const int year = digits(0, 4);
  const int month = digits(5, 2);
  const int day = digits(8, 2);
  // The month is checked before DaysInMonth, which would take a wrong one for January. 2023-02-29
  // is refused, 2024-02-29 accepted.
  if (year < 0 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
    return std::nullopt;
  }
  return CivilDate{year, month, day};
}

}  // namespace visitlog
