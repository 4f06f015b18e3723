#include "board/calendar.h"

namespace visitlog {

// Placeholder until the calendar lands.
bool IsLeapYear(int) { return false; }
int WeekdayIndex(int, int, int) { return 0; }
CalendarDate BuildCalendarDate(int, int, int) { return CalendarDate{}; }

}  // namespace visitlog
