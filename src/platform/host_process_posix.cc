/*
 * Turns broken pipes and exceeded file-size limits into write errors (EPIPE, EFBIG).
 */
#include "platform/host_process.h"

#include <csignal>

namespace visitlog {

void PrepareHostProcess() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace visitlog
