#include "sample_board.h"

#include <cstring>

#include "temp_tree.h"

namespace visitlog::tools {

namespace {

// The builder's own offset tables.
constexpr size_t kMakewildSize = 1024;
constexpr size_t kMwFirstName = 6, kMwLastName = 22, kMwBoardName = 64, kMwDataPath = 163;
constexpr size_t kMwNodeByte = 794, kMwHighestConference = 803;
constexpr size_t kConfRecord = 600, kConfBulletin = 179, kConfDisplay = 451;
constexpr size_t kUserBase = 870, kUserTag = 124;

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

std::string DirText(const SampleBoardSetup& setup, const std::string& relative) {
  // relative: "DATA\" under the home directory.
  if (!setup.HomeText.empty()) return setup.HomeText + relative;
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

int32_t DayKeyOf(int year, int month, int day) {
  return (year % 100) * 10000 + month * 100 + day;
}

}  // namespace visitlog::tools
