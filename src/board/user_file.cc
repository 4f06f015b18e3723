#include "board/user_file.h"

namespace visitlog {

// Placeholder until the user-file lookup lands.
int64_t UserRecordStart(int32_t, int16_t) { return 0; }
std::string ReadUserTag(int32_t, const BbsConfig&, const FileNames&) { return {}; }

}  // namespace visitlog
