#include "board/exclusion_list.h"

#include <string_view>

#include "base/guarded_file.h"
#include "base/text_rules.h"
#include "platform/dos_path.h"
#include "platform/failure.h"

namespace visitlog {

namespace {

// A line whose very first character is one of these is a comment; a line
// that starts with blanks never is.
constexpr std::string_view kCommentMarks = ";'#*:";

bool IsComment(std::string_view line) {
  return !line.empty() && kCommentMarks.find(line.front()) != std::string_view::npos;
}

// "<host path>: <reason>" of a failure of the list.
std::string NotReadText(const FileFailure& failure) {
  return failure.HostPath + ": " + failure.Reason;
}

}  // namespace

ExclusionList LoadExclusionList(const FileNames& names, std::string* notRead) {
  const std::string path = std::string(kHomePrefix) + names.ExclusionFile;
  const std::string& name = names.ExclusionFile;
  ExclusionList list;
  if (notRead != nullptr) notRead->clear();

  // Both handlers only change the path (after repeating a refusal by
  // another process): the list is optional, and every failure leaves it as
  // far as it was read. Only a missing file goes untold.
  DosFile file;
  if (FileFailure failure = GuardedOrPathChange<Handler::ExclusionListOpen>(
          location::kExclusionListOpen, name,
          [&] { return OpenDosFile(path, ShareMode::ReadDenyNone, &file); })) {
    CloseDosFile(&file);
    if (notRead != nullptr && failure.Number != kFileNotFound && failure.Number != kPathNotFound) {
      *notRead = NotReadText(failure);
    }
    return list;
  }
  while (!AtTextEnd(file)) {
    std::string line;
    if (FileFailure failure = GuardedOrPathChange<Handler::ExclusionListRead>(
            location::kExclusionListRead, name, [&] { return ReadTextLine(file, &line); })) {
      if (notRead != nullptr) {
        *notRead =
            NotReadText(failure) + " (the first " + std::to_string(list.Count) + " entries used)";
      }
      break;
    }
    if (IsComment(line)) continue;
    list.Entries[static_cast<size_t>(list.Count)] =
        PadOrCut(UpperCase(LeftTrimBlanks(line)), kExclusionEntryWidth);
    ++list.Count;
    if (list.Count == kMaxExclusionEntries) break;
  }
  // A close that fails after every line was read leaves the list as read:
  // the entries are kept and the run goes on, as after a failed read.
  const FileFailure closed = GuardedOrPathChange<Handler::ExclusionListRead>(
      location::kExclusionListRead, name, [&] { return CloseDosFile(&file); });
  static_cast<void>(closed);
  return list;
}

}  // namespace visitlog
