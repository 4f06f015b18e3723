#include "sample_board.h"

#include <cstring>
#include <stdexcept>

#include "temp_tree.h"

namespace visitlog::tools {

namespace {

// The builder's own offset tables.
constexpr size_t kMakewildSize = 1024;
constexpr size_t kMwFirstName = 6, kMwLastName = 22, kMwBoardName = 64, kMwDataPath = 163;
constexpr size_t kMwNodeByte = 794, kMwHighestConference = 803;
constexpr size_t kConfRecord = 600, kConfBulletin = 179, kConfDisplay = 451;
constexpr size_t kUserBase = 870, kUserTag = 124;
constexpr size_t kStoreHeader = 12, kStoreRecord = 77;

void PutLengthPrefixed(std::string& bytes, size_t offset, const std::string& text,
                       size_t capacity) {
  size_t length = text.size() < capacity ? text.size() : capacity;
  bytes[offset] = static_cast<char>(length);
  std::memcpy(&bytes[offset + 1], text.data(), length);
}

void PutLittle(std::string& bytes, size_t offset, int64_t value, int width) {
  for (int i = 0; i < width; ++i) {
    bytes[offset + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

int64_t GetLittle(const std::string& bytes, size_t offset, int width) {
  uint64_t value = 0;
  for (int i = 0; i < width; ++i) {
    value |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[offset + static_cast<size_t>(i)]))
             << (8 * i);
  }
  if (width < 8 && (value >> (8 * width - 1)) & 1) value |= ~uint64_t{0} << (8 * width);
  return static_cast<int64_t>(value);
}

void PutPadded(std::string& bytes, size_t offset, const std::string& text, size_t width) {
  for (size_t i = 0; i < width; ++i) bytes[offset + i] = i < text.size() ? text[i] : ' ';
}

std::string DirText(const SampleBoardSetup& setup, const std::string& relative) {
  // relative: "DATA\" under the home directory.
  if (setup.DriveLetter != 0) return std::string(1, setup.DriveLetter) + ":\\WC\\" + relative;
  return ".\\..\\..\\" + relative;
}

}  // namespace

std::string SampleBoard::NodeDir(int node) const {
  return Home + "/NODES/NODE" + std::to_string(node);
}
std::string SampleBoard::DisplayDir(int conference) const {
  return Home + "/DISPLAY/C" + std::to_string(conference);
}
std::string SampleBoard::BulletinDir(int conference) const {
  return Home + "/BULLETIN/C" + std::to_string(conference);
}

std::string MakewildBytes(const SampleBoardSetup& setup, const std::string& dataPathText) {
  std::string bytes(kMakewildSize, '\0');
  PutLengthPrefixed(bytes, kMwFirstName, setup.SysopFirst, 15);
  PutLengthPrefixed(bytes, kMwLastName, setup.SysopLast, 15);
  PutLengthPrefixed(bytes, kMwBoardName, setup.BoardName, 30);
  PutLengthPrefixed(bytes, kMwDataPath, dataPathText, 67);
  bytes[kMwNodeByte] = static_cast<char>(setup.DefaultNode & 0xFF);
  PutLittle(bytes, kMwHighestConference, setup.HighestConference, 2);
  return bytes;
}

std::string ConfdescBytes(int conferences, const std::vector<std::string>& bulletinDirTexts,
                          const std::vector<std::string>& displayDirTexts) {
  std::string bytes(kConfRecord * static_cast<size_t>(conferences), '\0');
  for (int c = 0; c < conferences; ++c) {
    size_t start = kConfRecord * static_cast<size_t>(c);
    PutLengthPrefixed(bytes, start + kConfBulletin, bulletinDirTexts.at(static_cast<size_t>(c)),
                      67);
    PutLengthPrefixed(bytes, start + kConfDisplay, displayDirTexts.at(static_cast<size_t>(c)), 67);
  }
  return bytes;
}

std::string AllusersBytes(const std::vector<std::string>& tags, int highestConference) {
  size_t recordLength = kUserBase + 4 * static_cast<size_t>(highestConference);
  std::string bytes(recordLength * tags.size(), '\0');
  for (size_t r = 0; r < tags.size(); ++r) {
    PutLengthPrefixed(bytes, r * recordLength + kUserTag, tags[r], 10);
  }
  return bytes;
}

std::string DoorSysText(const SampleCaller& caller) {
  std::vector<std::string> lines(52, "");
  lines[0] = "COM1:";
  lines[1] = std::to_string(caller.Speed);
  lines[2] = "8";
  lines[3] = std::to_string(caller.Node);
  lines[4] = "Y";
  lines[5] = "Y";
  lines[6] = "Y";
  lines[7] = "Y";
  lines[9] = caller.Name;
  lines[10] = caller.From;
  lines[15] = std::to_string(caller.CallCount);
  lines[25] = std::to_string(caller.UserRecord);
  lines[37] = caller.Ec;
  lines[43] = caller.Logon;
  lines[44] = caller.Logoff;
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

SampleBoard BuildSampleBoard(const std::string& root, const SampleBoardSetup& setup) {
  SampleBoard board;
  board.Root = root;
  board.Home = root + "/WC";
  board.DataDir = board.Home + "/DATA";
  MakeDirectories(board.DataDir);
  int conferences = setup.HighestConference + 1 > 0 ? setup.HighestConference + 1 : 1;
  std::vector<std::string> bulletins;
  std::vector<std::string> displays;
  for (int c = 0; c < conferences; ++c) {
    MakeDirectories(board.DisplayDir(c));
    MakeDirectories(board.BulletinDir(c));
    bulletins.push_back(DirText(setup, "BULLETIN\\C" + std::to_string(c) + "\\"));
    displays.push_back(DirText(setup, "DISPLAY\\C" + std::to_string(c) + "\\"));
  }
  for (int n = 1; n <= setup.Nodes; ++n) MakeDirectories(board.NodeDir(n));
  WriteFileBytes(board.Home + "/MAKEWILD.DAT", MakewildBytes(setup, DirText(setup, "DATA\\")));
  WriteFileBytes(board.Home + "/CONFDESC.DAT", ConfdescBytes(conferences, bulletins, displays));
  WriteFileBytes(
      board.DataDir + "/ALLUSERS.DAT",
      AllusersBytes(setup.UserTags, setup.HighestConference > 0 ? setup.HighestConference : 0));
  if (setup.WriteExclusionList) WriteFileBytes(board.Home + "/VISITLOG.NOT", setup.ExclusionList);
  return board;
}

void WriteDoorSys(const SampleBoard& board, int node, const SampleCaller& caller) {
  WriteFileBytes(board.NodeDir(node) + "/DOOR.SYS", DoorSysText(caller));
}

void WriteActivityLog(const SampleBoard& board, int node, bool droppedCarrier) {
  char extension[16];
  std::snprintf(extension, sizeof extension, "%03d", node);
  std::string text =
      "14:02 Logon at 14400 baud\r\n14:05 Read messages in conference 0\r\n"
      "14:20 Downloaded SAMPLE.ZIP\r\n";
  text += droppedCarrier ? "14:31 Off by DROPPING CARRIER.\r\n" : "14:31 Logged off normally.\r\n";
  WriteFileBytes(board.Home + "/ACTIVITY." + extension, text);
}

std::string StoreBytes(int32_t dayKey, const std::vector<SampleRecord>& records,
                       const std::string& version) {
  std::string bytes(kStoreHeader + kStoreRecord * records.size(), '\0');
  PutPadded(bytes, 0, version, 4);
  PutLittle(bytes, 4, dayKey, 4);
  PutLittle(bytes, 8, static_cast<int64_t>(records.size()), 4);
  for (size_t k = 0; k < records.size(); ++k) {
    const SampleRecord& r = records[k];
    size_t at = kStoreHeader + kStoreRecord * k;
    PutLittle(bytes, at + 0, r.Node, 2);
    PutLittle(bytes, at + 2, r.LogonTime, 2);
    PutLittle(bytes, at + 4, r.LogoffTime, 2);
    PutPadded(bytes, at + 6, r.UserName, 25);
    PutPadded(bytes, at + 31, r.From, 30);
    PutPadded(bytes, at + 61, r.UserTag, 10);
    PutLittle(bytes, at + 71, r.Speed, 2);
    bytes[at + 73] = r.EcFlag;
    bytes[at + 74] = static_cast<char>(r.Dropped ? 0xFF : 0);
    PutLittle(bytes, at + 75, r.CallCount, 2);
  }
  return bytes;
}

std::vector<SampleRecord> ParseStoreRecords(const std::string& bytes, int32_t* dayKey,
                                            int32_t* count) {
  if (bytes.size() < kStoreHeader) throw std::runtime_error("store shorter than its header");
  *dayKey = static_cast<int32_t>(GetLittle(bytes, 4, 4));
  *count = static_cast<int32_t>(GetLittle(bytes, 8, 4));
  std::vector<SampleRecord> records;
  for (int32_t k = 0; k < *count; ++k) {
    size_t at = kStoreHeader + kStoreRecord * static_cast<size_t>(k);
    if (at + kStoreRecord > bytes.size()) throw std::runtime_error("store counts missing records");
    SampleRecord r;
    r.Node = static_cast<int>(GetLittle(bytes, at + 0, 2));
    r.LogonTime = static_cast<int>(GetLittle(bytes, at + 2, 2));
    r.LogoffTime = static_cast<int>(GetLittle(bytes, at + 4, 2));
    r.UserName = bytes.substr(at + 6, 25);
    r.From = bytes.substr(at + 31, 30);
    r.UserTag = bytes.substr(at + 61, 10);
    r.Speed = static_cast<int>(GetLittle(bytes, at + 71, 2));
    r.EcFlag = bytes[at + 73];
    r.Dropped = static_cast<uint8_t>(bytes[at + 74]) == 0xFF;
    r.CallCount = static_cast<int>(GetLittle(bytes, at + 75, 2));
    records.push_back(r);
  }
  return records;
}

int32_t DayKeyOf(int year, int month, int day) {
  return (year % 100) * 10000 + month * 100 + day;
}

}  // namespace visitlog::tools
