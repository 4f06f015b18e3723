// The time zone of the local time on POSIX hosts (time_zone.h).
#include "platform/time_zone.h"

#include <time.h>

#include <cstdlib>
#include <string>

namespace visitlog {

std::string TimeZoneInUse() {
  const char* tz = std::getenv("TZ");
  time_t seconds = time(nullptr);
  tm local{};
  localtime_r(&seconds, &local);
  char zone[64] = {};
  std::string named = strftime(zone, sizeof zone, "%Z, UTC%z", &local) > 0 ? zone : "";
  if (tz != nullptr) return "TZ=" + std::string(tz) + (named.empty() ? "" : " (" + named + ")");
  return "the host's zone (" + (named.empty() ? "" : named + "; ") + "TZ not set)";
}

std::string TimeZoneAdvice() {
  return "give it the board's time zone in TZ";
}

std::string TimeZoneHelpLine() {
  return "  TZ=zone              the board's time zone, when the host keeps another";
}

}  // namespace visitlog
