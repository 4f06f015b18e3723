/*
 * Keeps the unwritten bytes packed at the start of one buffer: taking some off the front moves the
 * rest down, and adding at the back may move them all to a larger buffer.
 */
#include "platform/write_queue.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace visitlog {

void WriteQueue::Reset() {
  used_ = 0;
  offset_ = 0;
}

std::span<const uint8_t> WriteQueue::Front(size_t count) const {
  return {reinterpret_cast<const uint8_t*>(buffer_.get()), std::min(count, used_)};
}

void WriteQueue::Written(size_t count) {
  count = std::min(count, used_);
  offset_ += static_cast<int64_t>(count);
  used_ -= count;
  if (used_ != 0) std::memmove(buffer_.get(), buffer_.get() + count, used_);
}

void WriteQueue::Append(std::string_view bytes) {
  if (bytes.empty()) return;
  std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
  Keep(bytes.size());
}

// With 10 bytes used of 16, room for 8 more gives a capacity of 32, and room for 40 gives 50.
void WriteQueue::Grow(size_t most) {
  // Doubled at least, so a long queue is moved a few times only.
  const size_t capacity = std::max(used_ + most, 2 * capacity_);
  auto grown = std::make_unique_for_overwrite<char[]>(capacity);
  if (used_ != 0) std::memcpy(grown.get(), buffer_.get(), used_);
  buffer_ = std::move(grown);
  capacity_ = capacity;
}

}  // namespace visitlog
