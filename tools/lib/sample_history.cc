/*
 * Builds a month of made-up calls by fixed arithmetic on the day and call numbers, so the same
 * month gives the same records. SampleMonth fills the days; WriteSampleArchive then turns each
 * into one store file, named and keyed by its date.
 */
#include "sample_history.h"

#include <cstdio>

#include "sample_board.h"
#include "temp_tree.h"

namespace visitlog::tools {

namespace {

struct SampleCallerRow {
  const char* Name;  // code page 437
  const char* From;
  int Speed;
};

// A hex escape takes in every hex digit after it, so no letter a to f may directly follow one.
constexpr SampleCallerRow kCallers[] = {
    {"John Doe", "Springfield, IL", 14400}, {"J\x94rg M\x81ller", "Ulm, \"Donau\"", 2400},
    {"Ann Smith", "Dover", 9600},           {"Sam Sysop", "Local", 0},
    {"Bill O'Neil", "Cork", 28800},         {"Zo\x89 <Adams>", "Paris & Lyon", 19200},
};
constexpr int kCallerCount = sizeof kCallers / sizeof kCallers[0];
// SampleMonth picks with % 9, this array's length: change both together.
constexpr int kLogonHours[] = {9, 12, 14, 17, 19, 20, 21, 22, 23};

// month must be 1 to 12; it indexes the table unchecked.
int DaysIn(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

}  // namespace

std::vector<SampleDay> SampleMonth(int year, int month) {
  std::vector<SampleDay> days;
  for (int d = 1; d <= DaysIn(year, month); ++d) {
    if (d == kSampleMissingDay) continue;
    SampleDay day{year, month, d, {}};
    const int calls = 2 + (d * 5 + d / 7) % 7;
    for (int k = 0; k < calls; ++k) {
      // 5 shares no factor with the 6 callers, so a day's first six calls have different callers.
      const SampleCallerRow& caller = kCallers[(d + k * 5) % kCallerCount];
      SampleRecord record;
      record.Node = 1 + (d + k) % 4;
      const int hour = kLogonHours[(d * 3 + k * 5) % 9];
      const int minute = (d * 7 + k * 11) % 60;
      const int logon = hour * 60 + minute;
      // Wraps at midnight: on day 2, k = 4 starts at 1438 (23:58), lasts 9 minutes and ends at
      // 1447 % 1440 = 7 (00:07).
      const int logoff = (logon + 5 + (d * k * 13) % 50) % 1440;
      record.LogonTime = hour * 100 + minute;
      record.LogoffTime = logoff / 60 * 100 + logoff % 60;
      record.UserName = caller.Name;
      record.From = caller.From;
      record.UserTag = caller.Speed == 0 ? "SYSOP" : "REGULAR";
      record.Speed = caller.Speed;
      record.EcFlag = caller.Speed == 0 ? 'N' : 'Y';
      record.Dropped = (d + k) % 9 == 0;
      record.CallCount = 1 + d + k;
      day.Records.push_back(record);
    }
    days.push_back(day);
  }
  return days;
}

std::string SampleArchiveName(const SampleDay& day) {
  char name[32];
  // Zero padding keeps six digits: key 50304 gives VL050304.DAT.
  std::snprintf(name, sizeof name, "VL%06d.DAT",
                static_cast<int>(DayKeyOf(day.Year, day.Month, day.Day)));
  return name;
}

void WriteSampleArchive(const std::string& directory, const std::vector<SampleDay>& days) {
  MakeDirectories(directory);
  for (const SampleDay& day : days) {
    WriteFileBytes(directory + "/" + SampleArchiveName(day),
                   StoreBytes(DayKeyOf(day.Year, day.Month, day.Day), day.Records));
  }
}

}  // namespace visitlog::tools
