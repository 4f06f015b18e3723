// Today's date as the program uses it: the day key yymmdd that tells whether
// the caller store belongs to today, and the date line in words for the
// display file, with the program's own weekday count from 1899.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace visitlog {

struct CalendarDate {
  int32_t DayKey = 0;  // yymmdd read as a number: 15 March 1992 is 920315
  // The day key of the day after: 991231 is followed by 101 (1 January 2000).
  // A node whose clock is a few seconds behind another's at midnight finds
  // the store that node started for it.
  int32_t NextDayKey = 0;
  std::string WeekdayName;
  std::string MonthName;
  std::string DayText;   // " 5", " 15"
  std::string YearText;  // " 1992"
  std::string DateLine;  // "Sunday, March 15, 1992"
};

// A date of the Gregorian calendar, as the history and the exports name days.
struct CivilDate {
  int Year = 0;  // four digits
  int Month = 0;
  int Day = 0;
  auto operator<=>(const CivilDate&) const = default;
};

bool IsLeapYear(int year);
// 0 for Sunday to 6 for Saturday.
int WeekdayIndex(int year, int month, int day);
int DaysInMonth(int year, int month);
CalendarDate BuildCalendarDate(int year, int month, int day);
// yymmdd read as a number: the key of the store that holds that day.
int32_t DayKeyOf(int year, int month, int day);
// "Sunday" to "Saturday" for the weekday index 0 to 6.
std::string WeekdayName(int weekdayIndex);

// Days since Sunday, 1 January 1899 (day 0 of the weekday count; below 0
// before it), so that the days of a range are counted and stepped through.
int DayNumberOf(const CivilDate& date);
CivilDate DateOfDayNumber(int dayNumber);
// The date a day key names, its two-digit year read as the year within the
// hundred years that end ten years after `nearYear` (a board's days lie in
// the past, and a clock set wrong a little ahead): nothing when the month
// and the day form no date.
std::optional<CivilDate> DateOfDayKey(int32_t dayKey, int nearYear);
// ISO 8601: "2026-12-22".
std::string IsoDateText(const CivilDate& date);
// A date written YYYY-MM-DD, exactly so, that names a day of the calendar.
std::optional<CivilDate> ReadIsoDate(std::string_view text);

}  // namespace visitlog
