#include "bulletin/statistics.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "base/error_handling.h"
#include "base/guarded_file.h"
#include "base/run_outcome.h"
#include "base/text_rules.h"
#include "platform/cp437.h"
#include "platform/dos_file.h"

namespace visitlog {

namespace {

constexpr size_t kLineWidth = 79;
// A short display is filled to this many lines before the rule.
constexpr int kFilledLines = 20;

std::string ScopeWord(bool restrictToNode) {
  return restrictToNode ? "Node" : "System";
}

}  // namespace

std::string JoinLeftRight(std::string_view left, std::string_view right) {
  size_t used = left.size() + right.size();
  std::string text(left);
  text.append(used < kLineWidth ? kLineWidth - used : 0, ' ');
  text.append(right);
  return text;
}

int ActiveNodes(const ListingTotals& totals, bool restrictToNode) {
  if (restrictToNode) return 1;
  int count = 0;
  for (size_t node = 1; node < totals.NodesSeen.size(); ++node) {
    if (totals.NodesSeen[node]) ++count;
  }
  return count;
}

std::string CallsLineText(const ListingTotals& totals) {
  if (totals.Calls == 0) return std::string(kLineWidth, ' ');
  int64_t average = totals.Minutes / totals.Calls;
  std::string left =
      " " + NumberInText(totals.Calls) + " call" + (totals.Calls > 1 ? "s" : "") + " recorded";
  std::string right = "Average connection was" + NumberInText(average) + " minute" +
                      (average != 1 ? "s" : "") + "  ";
  return JoinLeftRight(left, right);
}

std::string UsageLineText(const ListingTotals& totals, bool restrictToNode, int hour, int minute) {
  if (totals.Calls == 0) return std::string(kLineWidth, ' ');
  // Hours are kept as wide as the minutes: a busy store's total never wraps.
  int64_t hours = totals.Minutes / 60;
  int64_t rest = totals.Minutes - 60 * hours;
  std::string usage;
  if (hours != 0) usage += NumberInText(hours) + " Hour" + (hours > 1 ? "s" : "");
  if (rest != 0) usage += NumberInText(rest) + " minute" + (rest > 1 ? "s" : "");

  int64_t elapsed = 60 * hour + minute;  // minutes since midnight
  if (elapsed < totals.Minutes) elapsed = totals.Minutes;
  double capacity = static_cast<double>(elapsed) * ActiveNodes(totals, restrictToNode);
  // No capacity (calls only from nodes outside 1 to 250, or nothing used at
  // midnight) gives no meaningful share: shown as 0%.
  int efficiency = 0;
  if (capacity > 0) {
    efficiency = static_cast<int>(std::floor(totals.Minutes / capacity * 100));
  }

  std::string scope = ScopeWord(restrictToNode);
  std::string left = "  Total " + scope + " usage:" + usage;
  std::string right = scope + " usage efficiency:" + NumberInText(efficiency) + "%  ";
  return JoinLeftRight(left, right);
}

bool WriteStatistics(const ListingTotals& totals, const RunOptions& options,
                     const LocalDateTime& now, const FileNames& names, CallerStore* store,
                     DisplayFile* display) {
  const bool displayDir = !options.UseBulletinDir;
  if (displayDir) {
    while (display->LineCount < kFilledLines) WriteDisplayLine(display, "");
  }
  std::string rule = "@30@  " + std::string(75, cp437::kSingleHorizontal) + "  @07@";
  if (displayDir && display->LineCount <= kFilledLines) rule += "@NOSTOP@@NOPAUSE@";
  WriteDisplayLine(display, rule);
  WriteDisplayLine(display, "@30@" + CallsLineText(totals) + "@07@");
  WriteDisplayLine(
      display,
      "@30@" + UsageLineText(totals, options.RestrictToNode, now.Hour, now.Minute) + "@07@");
  if (displayDir) WriteDisplayLine(display, "@PAUSE@@CLS@");
  // The footer reaches the file before the store is closed, as every line
  // before it did.
  FlushDisplayLines(display);

  CloseStoreForDisplay(store);
  ResetRetryCounter();
  CloseDisplayFile(display);

  if (!options.DeleteDropFile) return false;
  const std::string path = std::string(kCurrentPrefix) + names.DropFile;
  // The drop-file delete handler takes the other path on every failure: the
  // run goes on, and the sysop is told that DOOR.SYS stayed.
  const FileFailure notDeleted = GuardedOrPathChange<Handler::DropFileDelete>(
      location::kDropFileDelete, names.DropFile, [&] { return DeleteDosFile(path); });
  if (!notDeleted) return true;
  if (notDeleted.Number != kFileNotFound) TheRunOutcome().DropFileNotDeleted = notDeleted;
  return false;
}

}  // namespace visitlog
