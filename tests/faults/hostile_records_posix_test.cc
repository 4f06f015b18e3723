// Records an attacker or a damaged store can bring, through whole runs:
// control bytes in a caller's name and town (from DOOR.SYS or from stored
// records), times that are not a time of day, and a negative record count.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "faults/fault_board.h"

namespace visitlog::test_support {
namespace {

// How the display file shows a caller's byte: control bytes (below 32, and
// 127) as code page 437 byte 250, "@" as byte 224, everything else as it is.
std::string Shown(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 32 || b == 127) c = '\xfa';
    if (c == '@') c = '\xe0';
  }
  return out;
}

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// A line as a caller's screen shows it: without the board's colour codes.
std::string Visible(const std::string& line) {
  return std::regex_replace(line, std::regex("@[0-9A-F]{2}@"), "");
}

std::vector<std::string> CallerLines(const std::string& display) {
  std::vector<std::string> found;
  for (const std::string& line : Lines(display)) {
    if (line.find("@0E@") != std::string::npos && line.find("@0B@") != std::string::npos) {
      found.push_back(line);
    }
  }
  return found;
}

TEST(HostileRecordsTest, ControlBytesNeverReachTheBulletin) {
  FaultBoard fb;
  tools::SampleCaller caller;
  caller.Name = "\x1b[2J\x1b]0;PWN\x07";
  caller.From = std::string("Town\x08\x08\x7f\x00\x1b[5m", 13);
  tools::WriteDoorSys(fb.Board, 1, caller);
  // A damaged stored record cuts lines and ends DOS text early.
  std::vector<tools::SampleRecord> stored(1);
  stored[0].UserName = "Cut\r\nLine\x1a Here";
  stored[0].From = "a\rb\nc\x1a\x0c\x00";
  tools::WriteFileBytes(fb.Board.StorePath(), tools::StoreBytes(kFaultDay, stored));

  RunResult run = fb.Run();
  ASSERT_EQ(run.Out.find(">> Line"), std::string::npos) << run.Out;
  std::vector<tools::SampleRecord> records = fb.StoreRecords();
  ASSERT_EQ(records.size(), 2u);
  // The store keeps the texts as read.
  EXPECT_NE(records[1].UserName.find('\x1b'), std::string::npos);
  EXPECT_NE(records[1].UserName.find('\x07'), std::string::npos);
  EXPECT_EQ(records[1].From.substr(0, 13), caller.From);

  const std::string display = tools::ReadFileBytes(fb.DisplayPath());
  // CR LF only as line ends; no other byte below 32, no 127, no Ctrl-Z.
  std::string withoutLineEnds = std::regex_replace(display, std::regex("\r\n"), "");
  for (char c : withoutLineEnds) {
    const auto b = static_cast<unsigned char>(c);
    EXPECT_TRUE(b >= 32 && b != 127) << "byte " << int{b};
  }
  // One byte for one: each caller line keeps the table's 77 columns, and
  // shows the stored texts with their control bytes replaced.
  std::vector<std::string> lines = CallerLines(display);
  ASSERT_EQ(lines.size(), 2u) << display;
  for (const std::string& line : lines) EXPECT_EQ(Visible(line).size(), 77u) << line;
  for (size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const std::string name = Shown(records[k].UserName.substr(0, 20));
    const std::string from = Shown(records[k].From.substr(0, 19));
    EXPECT_NE(lines[k].find("@0E@" + name + " @0A@" + from + " "), std::string::npos) << lines[k];
  }
}

// A caller who is not recorded is named on standard error (and in the run
// log): as the glyphs the console shows, never as the control bytes.
TEST(HostileRecordsTest, ControlBytesNeverReachTheSysopsTerminal) {
  FaultBoard fb;
  tools::SampleCaller caller;
  caller.Name = "\x1b[2J\x1b]0;PWN\x07";
  caller.Logoff = "10:00\x1b[5m";  // hours before the run: a stale call
  tools::WriteDoorSys(fb.Board, 1, caller);
  RunResult run = fb.Run();
  ASSERT_NE(run.Err.find("not recorded"), std::string::npos) << run.Err;
  for (char c : run.Err) {
    const auto b = static_cast<unsigned char>(c);
    EXPECT_TRUE(b == '\n' || (b >= 32 && b != 127)) << "byte " << int{b} << " in " << run.Err;
  }
  // ESC shows as the arrow of code page 437 byte 27, BEL as its dot.
  EXPECT_NE(run.Err.find("\u2190[2j\u2190]0;pwn\u2022"), std::string::npos) << run.Err;
}

// The footer's own rule of one line: left text, blanks, right text in 79.
std::string Joined(const std::string& left, const std::string& right) {
  return left + std::string(79 - left.size() - right.size(), ' ') + right;
}

TEST(HostileRecordsTest, TimesThatAreNotATimeOfDayAddNothingToTheFigures) {
  FaultBoard fb;
  struct Times {
    int Logon;
    int Logoff;
  };
  // Two sound calls (29 and 60 minutes) among damaged ones; the run adds
  // its caller (14:02 to 14:31, 29 minutes).
  const Times times[] = {{1402, 1431}, {-32768, 32767}, {32767, -32768}, {1299, 1300},
                         {2400, 2410}, {-5, 100},       {1275, 1300},    {9959, 9959},
                         {1000, 1100}, {1200, 1260}};
  std::vector<tools::SampleRecord> stored;
  for (const Times& t : times) {
    tools::SampleRecord record;
    record.UserName = "Caller " + std::to_string(stored.size());
    record.LogonTime = t.Logon;
    record.LogoffTime = t.Logoff;
    stored.push_back(record);
  }
  tools::WriteFileBytes(fb.Board.StorePath(), tools::StoreBytes(kFaultDay, stored));

  RunResult run = fb.Run();
  ASSERT_EQ(run.Out.find(">> Line"), std::string::npos) << run.Out;
  const std::string display = tools::ReadFileBytes(fb.DisplayPath());
  std::vector<std::string> lines = CallerLines(display);
  ASSERT_EQ(lines.size(), 3u) << display;
  EXPECT_NE(lines[0].find("Caller 0 "), std::string::npos);
  EXPECT_NE(lines[1].find("Caller 8 "), std::string::npos);
  EXPECT_NE(lines[2].find("John Doe "), std::string::npos);
  // 3 calls of 118 minutes at 14:32 on one node: average 39, 1 hour 58
  // minutes, efficiency 118 / 872 = 13%.
  EXPECT_NE(
      display.find("@30@" + Joined("  3 calls recorded", "Average connection was 39 minutes  ") +
                   "@07@\r\n"),
      std::string::npos)
      << display;
  EXPECT_NE(display.find("@30@" +
                         Joined("  Total System usage: 1 Hour 58 minutes",
                                "System usage efficiency: 13%  ") +
                         "@07@\r\n"),
            std::string::npos)
      << display;
}

TEST(HostileRecordsTest, NegativeCountKeepsTheRecordsThatAreThere) {
  FaultBoard fb;
  std::string store = fb.StoreWith(3);
  // RecordCount -1 in today's header.
  store.replace(8, 4, std::string("\xff\xff\xff\xff", 4));
  tools::WriteFileBytes(fb.Board.StorePath(), store);

  RunResult run = fb.Run();
  ASSERT_EQ(run.Out.find(">> Line"), std::string::npos) << run.Out;
  std::vector<tools::SampleRecord> records = fb.StoreRecords();
  ASSERT_EQ(records.size(), 4u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(Trimmed(records[static_cast<size_t>(k)].UserName), "Caller " + std::to_string(k));
  }
  EXPECT_EQ(Trimmed(records[3].UserName), "John Doe");
  const std::string display = tools::ReadFileBytes(fb.DisplayPath());
  EXPECT_EQ(CallerLines(display).size(), 4u);
  EXPECT_NE(display.find(" 4 calls recorded"), std::string::npos) << display;
}

// A sparse store of 200 GB whose header counts -1 records: its whole records
// (2,597,402,597) are more than the header's 32-bit count can number, so the
// count cannot be corrected to them. The store is taken as damaged and
// reported, and left as it was (never a count that wraps to a negative one);
// --check names the problem. A count that does fit stays as it is.
TEST(HostileRecordsTest, CountBeyondThirtyTwoBitsIsReportedNotWrapped) {
  constexpr long long kLength = 200'000'000'000LL;
  struct Case {
    const char* Count;  // the header's count, little-endian
    bool Reported;
  };
  const Case cases[] = {{"\xff\xff\xff\xff", true}, {"\x03\x00\x00\x00", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Reported ? "count -1" : "count 3");
    FaultBoard fb;
    std::string store = fb.StoreWith(3);
    store.replace(8, 4, std::string(c.Count, 4));
    tools::WriteFileBytes(fb.Board.StorePath(), store);
    ASSERT_EQ(truncate(fb.Board.StorePath().c_str(), kLength), 0);

    const RunResult run = fb.Run();
    EXPECT_EQ(run.ExitStatus, 0);
    std::string head(12, '\0');
    std::ifstream(fb.Board.StorePath(), std::ios::binary).read(head.data(), 12);
    if (c.Reported) {
      EXPECT_NE(run.Out.find(ErrorLine(10030, 61, "VISITLOG.DAT")), std::string::npos) << run.Out;
      EXPECT_EQ(head, store.substr(0, 12)) << "the header is left as it was";
    } else {
      EXPECT_EQ(run.Out.find(">> Line"), std::string::npos) << run.Out;
      EXPECT_EQ(tools::LittleEndianAt(head, 8, 4), 4);
    }
    EXPECT_EQ(static_cast<long long>(std::filesystem::file_size(fb.Board.StorePath())), kLength);

    RunSetup check = fb.Setup();
    check.Arguments.insert(check.Arguments.begin(), "--check");
    const RunResult checked = RunVisitlog(check);
    EXPECT_EQ(checked.Out.find("more than its count can number") != std::string::npos, c.Reported)
        << checked.Out;
  }
}

}  // namespace
}  // namespace visitlog::test_support
