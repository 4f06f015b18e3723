#include "board/activity_log.h"

#include <algorithm>
#include <cstdlib>
#include <span>

#include "base/error_handling.h"
#include "base/guarded_file.h"
#include "platform/dos_file.h"
#include "platform/failure.h"

namespace visitlog {

std::string ActivityLogName(const FileNames& names, int16_t node) {
  std::string digits = std::to_string(std::abs(int32_t{node}));
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return names.ActivityLog + "." + digits;
}

std::string ReadActivityLogTail(const FileNames& names, int16_t node) {
  const std::string name = ActivityLogName(names, node);
  const std::string path = std::string(kHomePrefix) + name;
  DosFile log;
  if (GuardedOrPathChange<Handler::ActivityLogOpen>(location::kActivityLogOpen, name, [&] {
        return OpenDosFile(path, ShareMode::ReadDenyNone, &log);
      })) {
    CloseDosFile(&log);
    return {};
  }
  int64_t length = 0;
  if (FileFailure failure = FileLength(log, &length)) {
    ReportUnguardedFailure("the length query", failure, name);
  }
  // Positions count from 1: the bytes from max(L - 80, 1) up to the one
  // before the last. An empty log has nothing to read (not a read of -1
  // bytes, which would end the run and lose the caller).
  std::string tail;
  if (length > 0) {
    const int64_t start = std::max<int64_t>(length - kActivityTailLength, 1);
    tail.resize(static_cast<size_t>(length - start));
    const std::span<uint8_t> bytes(reinterpret_cast<uint8_t*>(tail.data()), tail.size());
    Guarded<Handler::ActivityLogRead>(location::kActivityLogRead, name,
                                      [&] { return ReadExactAt(log, start - 1, bytes); });
  }
  Guarded<Handler::ActivityLogRead>(location::kActivityLogClose, name,
                                    [&] { return CloseDosFile(&log); });
  return tail;
}

}  // namespace visitlog
