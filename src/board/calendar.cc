#include "board/calendar.h"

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
  for (int y = kCountStartYear; y < year; ++y) s += IsLeapYear(y) ? 2 : 1;
  for (int m = 1; m < month && m <= 12; ++m) s += kMonths[m - 1].Days;
  if (month > 2 && IsLeapYear(year)) s += 1;
  s += day - 1;
  int index = s % 7;
  return index < 0 ? index + 7 : index;
}

int DaysInMonth(int year, int month) {
  return kMonths[MonthIndex(month)].Days + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

namespace {

int32_t DayKeyOf(int year, int month, int day) {
  return (year % 100) * 10000 + month * 100 + day;
}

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
  date.WeekdayName = std::string(kWeekdayStems[WeekdayIndex(year, month, day)]) + "day";
  date.MonthName = std::string(kMonths[MonthIndex(month)].Name);
  date.DayText = " " + std::to_string(day);
  date.YearText = " " + std::to_string(year);
  date.DateLine = date.WeekdayName + ", " + date.MonthName + date.DayText + "," + date.YearText;
  return date;
}

}  // namespace visitlog
