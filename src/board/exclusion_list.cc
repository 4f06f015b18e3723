#include "board/exclusion_list.h"

namespace visitlog {

// Placeholder until the exclusion list lands.
ExclusionList LoadExclusionList(const FileNames&) { return ExclusionList{}; }

}  // namespace visitlog
