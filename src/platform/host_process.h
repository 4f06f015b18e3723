// What the host's process needs before the run starts.
//  - POSIX: a console that went away (a closed pipe) must not end the run
//    half-way, so SIGPIPE is ignored and the write fails instead.
//  - Windows: no "drive not ready" or "cannot find file" dialog box may stop
//    an unattended node; the failing call reports the failure instead.
#pragma once

namespace visitlog {

void PrepareHostProcess();

}  // namespace visitlog
