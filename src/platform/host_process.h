// What the host's process needs before the run starts.
//  - POSIX: a console that went away (a closed pipe) must not end the run
//    half-way, so SIGPIPE is ignored and the write fails instead; nor may a
//    write past the file-size limit (ulimit -f), so SIGXFSZ is ignored and
//    the write fails like one to a full disk (EFBIG, failure 61).
//  - Windows: no "drive not ready" or "cannot find file" dialog box may stop
//    an unattended node; the failing call reports the failure instead.
#pragma once

namespace visitlog {

void PrepareHostProcess();

}  // namespace visitlog
