// Today's date as the program uses it: the day key yymmdd that tells whether
// the caller store belongs to today, and the date line in words for the
// display file, with the program's own weekday count from 1899.
#pragma once

#include <cstdint>
#include <string>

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

bool IsLeapYear(int year);
// 0 for Sunday to 6 for Saturday.
int WeekdayIndex(int year, int month, int day);
int DaysInMonth(int year, int month);
CalendarDate BuildCalendarDate(int year, int month, int day);

}  // namespace visitlog
