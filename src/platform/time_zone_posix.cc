// The time zone of the local time on POSIX hosts (time_zone.h).
#include "platform/time_zone.h"

#include <sys/stat.h>
#include <time.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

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

namespace {

// A zone rule as POSIX writes it: a name of at least three letters (or one
// in angle brackets) followed by the offset ("CET-1CEST", "EST5EDT",
// "<+0530>-5:30").
bool IsZoneRule(std::string_view tz) {
  size_t at = 0;
  if (!tz.empty() && tz[0] == '<') {
    at = tz.find('>');
    if (at == std::string_view::npos || at < 4) return false;
    ++at;
  } else {
    while (at < tz.size() && std::isalpha(static_cast<unsigned char>(tz[at]))) ++at;
    if (at < 3) return false;
  }
  if (at < tz.size() && (tz[at] == '+' || tz[at] == '-')) ++at;
  return at < tz.size() && std::isdigit(static_cast<unsigned char>(tz[at]));
}

bool IsFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::string UnknownTimeZone() {
  const char* value = std::getenv("TZ");
  if (value == nullptr || *value == '\0') return "";  // the host's zone, or UTC as asked
  std::string_view tz = value;
  if (tz[0] == ':') tz.remove_prefix(1);
  const char* dir = std::getenv("TZDIR");
  const std::string zones = dir != nullptr && *dir != '\0' ? dir : "/usr/share/zoneinfo";
  const std::string file =
      !tz.empty() && tz[0] == '/' ? std::string(tz) : zones + "/" + std::string(tz);
  // UTC and GMT by name are UTC even without a zone file.
  if (IsFile(file) || IsZoneRule(tz) || tz == "UTC" || tz == "GMT") return "";
  return "TZ=" + std::string(value) + " names no time zone this host knows (no file " + file +
         ", and no rule such as CET-1CEST): the local time is taken as UTC";
}

}  // namespace visitlog
