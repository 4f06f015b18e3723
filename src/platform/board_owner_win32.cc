// Windows: a new file takes its directory's inherited permissions, so the
// door's files are the board's already (board_owner.h).
#include "platform/board_owner.h"

namespace visitlog {

void GiveToItsDirectoryOwner(intptr_t /*descriptor*/, const std::string& /*hostPath*/) {}

}  // namespace visitlog
