#include "store/day_outcome.h"

#include <string>

namespace visitlog {

namespace {

std::string DayText(int32_t dayKey) {
  return "day " + std::to_string(dayKey);
}

std::string CallsText(int64_t calls) {
  return std::to_string(calls) + (calls == 1 ? " call" : " calls");
}

}  // namespace

std::string AfreshMessage(const StoreStartedAfresh& a, bool reported) {
  if (!a.Found || a.ArchiveOff) return "";
  std::string text;
  if (!a.Done) {
    // A report ended the run while the day was being kept.
    if (!reported || a.KeptName.empty()) return "";
    return "the store still holds the " + CallsText(a.Calls) + " of " + DayText(a.FromDay) +
           ": it is started afresh only once they are kept in " + a.KeptName +
           "; DOOR.SYS stays for a run again";
  }
  if (a.NotADay && a.Calls > 0) {
    // Another version's store loses what it held, as it always did.
    text = "the store's header is no header of this version, so its " + CallsText(a.Calls) +
           " are not kept; started afresh for " + DayText(a.ToDay);
  } else if (a.Calls > 0) {
    text = "the " + CallsText(a.Calls) + " of " + DayText(a.FromDay) + " are kept in " + a.KeptIn +
           " (" + std::to_string(a.Added) + " new there); the store is started afresh for " +
           DayText(a.ToDay);
  } else if (a.TakenBack > 0) {
    text = "the store is started afresh for " + DayText(a.ToDay);
  } else {
    // A new or empty store, or a day without a call: nothing to tell.
    return "";
  }
  if (a.NodeDateEarlier) text += "; this node's date is before the store's: check the clocks";
  if (a.TakenBack > 0) {
    text += "; the " + CallsText(a.TakenBack) + " of " + DayText(a.ToDay) + " kept in " +
            a.TakenBackFrom + " by a node with a wrong clock are back in the store";
    if (a.TakenBackLeft) text += " (that file stays: none of its calls is kept twice)";
  }
  return text;
}

}  // namespace visitlog
