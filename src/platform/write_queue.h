// The bytes accepted for a file that is written from start to end and not
// written yet, with the file offset where the first of them goes. Bytes are
// added at the back, copied or built in place, and taken from the front
// once they are written. A plain buffer rather than a string, so a line can
// be built in place in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace visitlog {

class WriteQueue {
 public:
  // Empties the queue; the next byte goes at offset 0 (a file begun anew).
  void Reset();

  size_t Size() const { return used_; }
  // The file offset of the first queued byte.
  int64_t Offset() const { return offset_; }
  // The first `count` queued bytes (at most Size()).
  std::span<const uint8_t> Front(size_t count) const;
  // The first `count` queued bytes are written: they leave the queue, and
  // the offset moves past them.
  void Written(size_t count);

  void Append(std::string_view bytes);
  // Room for at most `most` more bytes behind the queued ones, written in
  // place and then queued with Keep (the bytes past those kept are not).
  // The room stays valid until the next change of the queue.
  char* Room(size_t most) {
    if (capacity_ - used_ < most) Grow(most);
    return buffer_.get() + used_;
  }
  void Keep(size_t count) { used_ += count; }

 private:
  void Grow(size_t most);

  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  size_t capacity_ = 0;
  int64_t offset_ = 0;
};

}  // namespace visitlog
