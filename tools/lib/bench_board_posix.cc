/*
 * Builds store images in memory and a DOOR.SYS from the host's local clock, and measures one line
 * of a display file. Both store builders take an image without records, append the records, then
 * patch the count in its header. The clock is read at each call, so a store built before midnight
 * is a day old after it.
 */
#include "bench_board.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "store_image.h"

namespace visitlog::tools {

namespace {

std::string TwoDigits(int v) {
  char text[3];
  std::snprintf(text, sizeof text, "%02d", v);
  return text;
}

tm LocalNow() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace

std::string TodayStoreBytes(int records) {
  const tm local = LocalNow();
  const int32_t today = DayKeyOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  std::vector<SampleRecord> three(3);
  for (int i = 0; i < 3; ++i) {
    three[static_cast<size_t>(i)].Node = i + 1;
    three[static_cast<size_t>(i)].UserName = "Caller Number " + std::to_string(i);
  }
  using namespace store_layout;
  const std::string pattern = StoreBytes(today, three);
  std::string bytes = StoreBytes(today, {});
  bytes.reserve(kHeaderSize + kRecordSize * static_cast<size_t>(records));
  for (int k = 0; k < records; ++k) {
    // The pattern's three records are copied in turn: k = 4 takes the second, node 2.
    bytes.append(pattern, kHeaderSize + kRecordSize * static_cast<size_t>(k % 3), kRecordSize);
  }
  // The header was built for no records, so the real count goes in, low byte first: 1000 (0x3E8)
  // becomes E8 03 00 00.
  for (size_t i = 0; i < 4; ++i) {
    bytes[kCount + i] = static_cast<char>((records >> (8 * i)) & 0xFF);
  }
  return bytes;
}

std::string YesterdayStoreBytes(int records) {
  tm day = LocalNow();
  // On the 1st this gives day 0, which mktime turns into the last day of the month before.
  day.tm_mday -= 1;
  day.tm_hour = 12;
  mktime(&day);
  const int32_t yesterday = DayKeyOf(day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
  using namespace store_layout;
  std::string bytes = StoreBytes(yesterday, {});
  bytes.reserve(kHeaderSize + kRecordSize * static_cast<size_t>(records));
  SampleRecord record;
  for (int k = 0; k < records; ++k) {
    record.Node = 1 + k % 3;
    record.UserName = "Caller Number " + std::to_string(k);
    // Hours times 100 plus minutes: k = 125 gives 205. From k = 1440 the times repeat, but the
    // names still differ.
    record.LogonTime = (k / 60) % 24 * 100 + k % 60;
    bytes += StoreRecordBytes(record);
  }
  for (size_t i = 0; i < 4; ++i) {
    bytes[kCount + i] = static_cast<char>((records >> (8 * i)) & 0xFF);
  }
  return bytes;
}

void WriteFreshDoorSys(const SampleBoard& board, int node, const std::string& name) {
  const tm local = LocalNow();
  SampleCaller caller;
  caller.Name = name;
  caller.Node = node;
  // The start of the log-off hour, so the log-on never falls after the log-off.
  caller.Logon = TwoDigits(local.tm_hour) + ":00";
  caller.Logoff = TwoDigits(local.tm_hour) + ":" + TwoDigits(local.tm_min);
  WriteDoorSys(board, node, caller);
}

long CallerLineBytes(const std::string& displayPath) {
  // Only the head of the file: a large read would grow this process, and a
  // forked child's peak counts what it had before it started the program.
  std::string bytes(4096, '\0');
  FILE* file = std::fopen(displayPath.c_str(), "rb");
  if (file == nullptr) return 2;
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
  size_t at = 0;
  // Ends just past the fourth CR LF, or at npos when fewer were read.
  for (int line = 0; line < 4 && at != std::string::npos; ++line) {
    at = bytes.find("\r\n", at);
    if (at != std::string::npos) at += 2;
  }
  if (at == std::string::npos || at >= bytes.size()) return 2;
  const size_t end = bytes.find("\r\n", at);
  return end == std::string::npos ? 2 : static_cast<long>(end + 2 - at);
}

}  // namespace visitlog::tools
