/*
 * Turns off system error dialogs, which would hold the process until answered.
 */
#include "platform/host_process.h"

#include <windows.h>

namespace visitlog {

void PrepareHostProcess() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX | SEM_NOGPFAULTERRORBOX);
}

}  // namespace visitlog
