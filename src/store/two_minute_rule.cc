#include "store/two_minute_rule.h"

#include <cstdint>
#include <string>

#include "base/text_rules.h"

namespace visitlog {

namespace {

// The number at the start of a piece of a line, rounded into 32 bits; a
// piece that starts beyond the line is 0.
int32_t PieceNumber(std::string_view line, size_t start, size_t length) {
  if (start >= line.size()) return 0;
  return RoundToInt32(NumberFromText(line.substr(start, length)));
}

// hh and mm of a time line "hh:mm", by position.
int32_t HourPiece(std::string_view line) {
  return PieceNumber(line, 0, 2);
}
int32_t MinutePiece(std::string_view line) {
  return PieceNumber(line, 3, 2);
}

}  // namespace

bool IsStaleCall(std::string_view logoffLine, const LocalDateTime& now) {
  const int64_t h = HourPiece(logoffLine);
  const int64_t m = MinutePiece(logoffLine);
  int64_t nowHour = now.Hour;
  // A run just after midnight for a call that ended before it.
  if (nowHour < h) nowHour += 24;
  if ((nowHour * 60 + now.Minute) - (h * 60 + m) <= kStaleMinutes) return false;
  // What the host's clock showed in each of the real minutes just before
  // the run, and will show in those just after it (a board's clock a little
  // ahead): a log-off among them passes across an hour, midnight and a
  // change of the zone's offset too, where the count above does not.
  for (int k = -kStaleMinutes; k <= kStaleMinutes; ++k) {
    if (k == 0) continue;
    const LocalDateTime then = LocalTimeAfter(now, 60 * k);
    if (then.Hour == h && then.Minute == m) return false;
  }
  return true;
}

std::string StaleCallText(std::string_view logoffLine, int hostHour, int hostMinute,
                          std::string_view zone) {
  const int hour = HourPiece(logoffLine);
  const int minute = MinutePiece(logoffLine);
  const std::string minutes = std::to_string(kStaleMinutes) + " minutes";
  const std::string line = "the log-off time " + std::string(logoffLine);
  const std::string host = "the host's time " + TwoDigits(hostHour) + ":" + TwoDigits(hostMinute) +
                           " in " + std::string(zone);
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) {
    return line + ", which is no time of day (" + host + ")";
  }
  if (!LogoffAheadOfHost(logoffLine, hostHour, hostMinute)) {
    return line + ", more than " + minutes + " before " + host;
  }
  return line + ", later than " + host + " (a board's clock may be at most " + minutes + " ahead)";
}

bool LogoffAheadOfHost(std::string_view logoffLine, int hostHour, int hostMinute) {
  const int hour = HourPiece(logoffLine);
  const int minute = MinutePiece(logoffLine);
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return false;
  // How long before the host's time of day the log-off was, across midnight
  // when it was later in the day: up to half a day it is a call that ended
  // before the run, beyond that one that ends after it.
  int before = (hostHour * 60 + hostMinute) - (hour * 60 + minute);
  if (before < 0) before += 24 * 60;
  return before > 12 * 60;
}

}  // namespace visitlog
