#include "board/bbs_config.h"

namespace visitlog {

// Placeholder until the configuration reader lands.
BbsConfig ReadBbsConfig(const FileNames&) { return BbsConfig{}; }
std::string DecodeLengthPrefixed(const uint8_t* field, size_t capacity) {
  size_t length = field[0] < capacity ? field[0] : capacity;
  return std::string(reinterpret_cast<const char*>(field + 1), length);
}

}  // namespace visitlog
