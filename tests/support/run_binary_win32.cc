// Whole runs and child runs are started by the POSIX test binary only: they
// need faketime's preloaded clock, which a Windows process cannot be given
// from inside Wine. Whole runs of visitlog.exe are made from the POSIX side
// under Wine instead. Such tests live in *_posix_test.cc files; a test in a
// shared file that still asks for a run fails loudly here.
#include "support/run_binary.h"

#include <gtest/gtest.h>

namespace visitlog::test_support {

std::string FaketimeLibrary() {
  return {};
}

std::map<std::string, std::string> FaketimeEnvironment(const std::string& /*fakeTime*/) {
  ADD_FAILURE() << "faketime is for POSIX processes";
  return {};
}

RunResult RunVisitlog(const RunSetup& /*setup*/) {
  ADD_FAILURE() << "the Windows test binary starts no whole runs";
  return {};
}

}  // namespace visitlog::test_support
