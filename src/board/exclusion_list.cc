#include "board/exclusion_list.h"

#include <string_view>

#include "base/guarded_file.h"
#include "base/text_rules.h"

namespace visitlog {

namespace {

// A line whose very first character is one of these is a comment; a line
// that starts with blanks never is.
constexpr std::string_view kCommentMarks = ";'#*:";

bool IsComment(std::string_view line) {
  return !line.empty() && kCommentMarks.find(line.front()) != std::string_view::npos;
}

}  // namespace

ExclusionList LoadExclusionList(const FileNames& names) {
  const std::string path = std::string(kHomePrefix) + names.ExclusionFile;
  const std::string& name = names.ExclusionFile;
  ExclusionList list;

  // Both handlers only change the path: the list is optional and every
  // failure leaves it as far as it was read, without a message.
  DosFile file;
  if (Guarded(Handler::ExclusionListOpen, location::kExclusionListOpen, name,
              [&] { return OpenDosFile(path, ShareMode::ReadDenyNone, &file); })) {
    CloseDosFile(&file);
    return list;
  }
  while (!AtTextEnd(file)) {
    std::string line;
    if (Guarded(Handler::ExclusionListRead, location::kExclusionListRead, name,
                [&] { return ReadTextLine(file, &line); })) {
      break;
    }
    if (IsComment(line)) continue;
    list.Entries[static_cast<size_t>(list.Count)] =
        PadOrCut(UpperCase(LeftTrimBlanks(line)), kExclusionEntryWidth);
    ++list.Count;
    if (list.Count == kMaxExclusionEntries) break;
  }
  Guarded(Handler::ExclusionListRead, location::kExclusionListRead, name,
          [&] { return CloseDosFile(&file); });
  return list;
}

}  // namespace visitlog
