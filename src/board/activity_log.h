// The node's activity log ACTIVITY.nnn in the board home directory, where
// the board writes a line for each thing a caller does and how the call
// ended. The capture reads its tail for a dropped carrier.
#pragma once

#include <cstdint>
#include <string>

#include "base/file_names.h"

namespace visitlog {

// How many bytes before the log's last byte the tail holds.
inline constexpr int64_t kActivityTailLength = 80;

// "ACTIVITY.007" for node 7 (the sign dropped, at least three digits).
std::string ActivityLogName(const FileNames& names, int16_t node);

// The tail of node `node`'s log: the 80 bytes before its last byte, or every
// byte but the last of a shorter log. A missing log (or directory) and an
// empty log give an empty tail; any other failure is reported and ends the
// run.
std::string ReadActivityLogTail(const FileNames& names, int16_t node);

}  // namespace visitlog
