// Text for people on POSIX hosts: UTF-8 with "\n" line ends, as made.
#include "platform/host_text.h"

#include <cstdio>

namespace visitlog {

std::string HostText(std::string_view text) {
  return std::string(text);
}

std::string HostCsvText(std::string_view csv) {
  return std::string(csv);
}

void WriteStandardError(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void WriteStandardOutput(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace visitlog
