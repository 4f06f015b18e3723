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
  // Every line as a board writes it for a remote caller; the program reads
  // lines 2, 4, 10, 11, 16, 26, 38, 44 and 45, the rest is the board's own.
  std::vector<std::string> lines = {
      "COM1:",           // 1  communications port (COM0: for a local log-on)
      "",                // 2  connection speed
      "8",               // 3  data bits
      "",                // 4  node number
      "38400",           // 5  port speed (the locked DTE rate)
      "Y",               // 6  screen display
      "N",               // 7  printer
      "Y",               // 8  page bell
      "Y",               // 9  caller alarm
      "",                // 10 caller's name
      "",                // 11 calling from
      "555 123-4567",    // 12 home phone
      "555 765-4321",    // 13 work or data phone
      "SECRET",          // 14 password
      "50",              // 15 security level
      "",                // 16 number of calls
      "12/21/26",        // 17 date of the last call
      "3540",            // 18 seconds left for this call
      "59",              // 19 minutes left
      "GR",              // 20 graphics mode
      "24",              // 21 screen length
      "N",               // 22 expert mode
      "0,1,2",           // 23 conferences joined
      "0",               // 24 conference of the door
      "12/31/99",        // 25 expiration date
      "",                // 26 user record number
      "Z",               // 27 default file-transfer protocol
      "3",               // 28 uploads
      "17",              // 29 downloads
      "0",               // 30 kilobytes downloaded today
      "9999",            // 31 daily download limit in kilobytes
      "01/01/70",        // 32 birthday
      "C:\\WC\\DATA\\",  // 33 the board's data directory
      "C:\\WC\\",        // 34 the board's home directory
      "Sam Sysop",       // 35 sysop's name
      "",                // 36 caller's alias
      "00:00",           // 37 next event time
      "",                // 38 error-correcting connection
      "N",               // 39 ANSI in non-graphics mode
      "Y",               // 40 record locking
      "7",               // 41 default colour
      "0",               // 42 time credit in minutes
      "12/21/26",        // 43 date of the last new-files scan
      "",                // 44 log-on time of this call
      "",                // 45 log-off time of this call
      "0",               // 46 daily file limit
      "0",               // 47 files downloaded today
      "120",             // 48 kilobytes uploaded
      "2048",            // 49 kilobytes downloaded
      "",                // 50 comment
      "0",               // 51 doors opened
      "5",               // 52 messages left
  };
  lines[1] = std::to_string(caller.Speed);
  lines[3] = std::to_string(caller.Node);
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
