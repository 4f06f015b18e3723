// The time zone of the local time on Windows (time_zone.h).
#include "platform/time_zone.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace visitlog {

std::string TimeZoneInUse() {
  // LocalNow takes Windows' own zone; TZ does not change it here.
  const char* tz = std::getenv("TZ");
  TIME_ZONE_INFORMATION zone{};
  const DWORD kind = GetTimeZoneInformation(&zone);
  LONG bias = zone.Bias + (kind == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightBias : 0);
  char offset[16];
  std::snprintf(offset, sizeof offset, "UTC%c%02ld%02ld", bias > 0 ? '-' : '+',
                static_cast<long>(std::labs(bias) / 60), static_cast<long>(std::labs(bias) % 60));
  return "the host's zone (" + std::string(offset) +
         (tz != nullptr ? "; Windows' own setting, TZ is not used)" : ")");
}

}  // namespace visitlog
