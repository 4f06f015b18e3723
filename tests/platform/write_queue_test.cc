#include "platform/write_queue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

namespace visitlog {
namespace {

std::string Queued(const WriteQueue& queue, size_t count) {
  const auto bytes = queue.Front(count);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Copied and built bytes queue in the order they come; only the bytes kept
// of a room are queued, and the next bytes follow them.
TEST(WriteQueueTest, KeepsCopiedAndBuiltBytesInOrder) {
  WriteQueue queue;
  queue.Append("abc");
  char* room = queue.Room(10);
  std::memcpy(room, "defghijklm", 10);
  queue.Keep(4);
  queue.Append("");
  queue.Append("XY");
  EXPECT_EQ(queue.Size(), 9u);
  EXPECT_EQ(Queued(queue, queue.Size()), "abcdefgXY");
  EXPECT_EQ(Queued(queue, 4), "abcd");
  EXPECT_EQ(queue.Offset(), 0);
}

// Written bytes leave the front and move the offset; the rest stays.
TEST(WriteQueueTest, WrittenBytesLeaveTheFrontAndMoveTheOffset) {
  WriteQueue queue;
  queue.Append("0123456789");
  queue.Written(4);
  EXPECT_EQ(queue.Offset(), 4);
  EXPECT_EQ(Queued(queue, queue.Size()), "456789");
  queue.Append("ab");
  queue.Written(queue.Size());
  EXPECT_EQ(queue.Offset(), 12);
  EXPECT_EQ(queue.Size(), 0u);
  queue.Append("c");
  EXPECT_EQ(Queued(queue, 1), "c");
  queue.Reset();
  EXPECT_EQ(queue.Size(), 0u);
  EXPECT_EQ(queue.Offset(), 0);
}

// A queue that outgrows its room many times, by copies and by rooms larger
// than what is kept, keeps every byte.
TEST(WriteQueueTest, GrowingKeepsEveryByte) {
  WriteQueue queue;
  std::string expected;
  for (int i = 0; i < 2000; ++i) {
    const std::string piece(static_cast<size_t>(i % 97) + 1, static_cast<char>('a' + i % 26));
    if (i % 2 == 0) {
      queue.Append(piece);
    } else {
      std::memcpy(queue.Room(piece.size() + 50), piece.data(), piece.size());
      queue.Keep(piece.size());
    }
    expected += piece;
  }
  EXPECT_EQ(queue.Size(), expected.size());
  EXPECT_EQ(Queued(queue, queue.Size()), expected);
}

}  // namespace
}  // namespace visitlog
