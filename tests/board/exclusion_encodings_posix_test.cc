// Whole runs with VISITLOG.NOT as editors save it: code page 437, UTF-8
// with or without a byte-order mark, UTF-16 with one. Each names a caller
// in its own encoding, and the display file leaves that caller out; --check
// says which encoding it read and names an entry no caller can match.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "faults/fault_board.h"

namespace visitlog::test_support {
namespace {

std::string Utf16Le(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

struct ListCase {
  const char* Label;
  std::string List;      // VISITLOG.NOT's bytes
  const char* Encoding;  // as --check names it
};

// The list names "J\x81rgen M\x81ller" (u with two dots, code page 437)
// and "Trouble Maker"; a third caller, Caller 1, is named by nobody.
const ListCase kCases[] = {
    {"code page 437", "; kept out\r\nU:J\x81rgen M\x81ller\r\nu:trouble maker\r\n",
     "code page 437"},
    {"UTF-8", "; kept out\r\nU:J\xc3\xbcrgen M\xc3\xbcller\r\nu:trouble maker\r\n", "UTF-8"},
    {"UTF-8 with a mark", "\xEF\xBB\xBFu:trouble maker\r\nU:J\xc3\xbcrgen M\xc3\xbcller\r\n",
     "UTF-8 with a byte-order mark"},
    {"UTF-16LE with a mark", Utf16Le(u"u:trouble maker\r\nU:J\u00fcrgen M\u00fcller\r\n"),
     "UTF-16LE with a byte-order mark"},
};

void WriteStore(const FaultBoard& fb) {
  std::vector<tools::SampleRecord> records(3);
  records[0].UserName = "J\x81rgen M\x81ller";
  records[1].UserName = "Trouble Maker";
  records[2].UserName = "Caller 1";
  tools::WriteFileBytes(fb.Board.StorePath(), tools::StoreBytes(kFaultDay, records));
}

TEST(ExclusionEncodingsTest, EachEncodingLeavesItsCallersOut) {
  for (const ListCase& c : kCases) {
    SCOPED_TRACE(c.Label);
    FaultBoard fb;
    WriteStore(fb);
    tools::WriteFileBytes(fb.Board.Home + "/VISITLOG.NOT", c.List);
    const RunResult run = fb.Run();
    EXPECT_EQ(run.Out.find(">> Line"), std::string::npos) << run.Out;
    const std::string display = tools::ReadFileBytes(fb.DisplayPath());
    EXPECT_EQ(display.find("J\x81rgen M\x81ller"), std::string::npos) << "listed";
    EXPECT_EQ(display.find("Trouble Maker"), std::string::npos) << "listed";
    EXPECT_NE(display.find("Caller 1"), std::string::npos);
    EXPECT_NE(display.find("John Doe"), std::string::npos) << "the run's own caller";

    RunSetup check = fb.Setup(kFaultTimeAtRealPace);
    check.Arguments = {"--check", "TODAY"};
    const RunResult checked = RunVisitlog(check);
    EXPECT_NE(checked.Out.find("2 entries, read as " + std::string(c.Encoding) + "\n"),
              std::string::npos)
        << checked.Out;
  }
}

// A name in letters code page 437 lacks can be no board name: the entry
// matches nobody, and --check names it as the file wrote it.
TEST(ExclusionEncodingsTest, CheckNamesAnEntryNoCallerCanMatch) {
  FaultBoard fb;
  WriteStore(fb);
  tools::WriteFileBytes(fb.Board.Home + "/VISITLOG.NOT",
                        "U:\xc5\x81ukasz Nowak\r\nu:trouble maker\r\n");
  const RunResult run = fb.Run();
  EXPECT_EQ(run.Out.find(">> Line"), std::string::npos) << run.Out;
  const std::string display = tools::ReadFileBytes(fb.DisplayPath());
  EXPECT_EQ(display.find("Trouble Maker"), std::string::npos);
  EXPECT_NE(display.find("Caller 1"), std::string::npos);

  RunSetup check = fb.Setup(kFaultTimeAtRealPace);
  check.Arguments = {"--check", "TODAY"};
  const RunResult checked = RunVisitlog(check);
  EXPECT_EQ(checked.ExitStatus, 1) << checked.Out;
  EXPECT_NE(checked.Out.find("2 entries, read as UTF-8\n"), std::string::npos) << checked.Out;
  EXPECT_NE(checked.Out.find("U:\xc5\x81ukasz Nowak (matches nobody)"), std::string::npos)
      << checked.Out;
  EXPECT_NE(checked.Out.find("PROBLEM: VISITLOG.NOT's entry U:\xc5\x81ukasz Nowak holds a "
                             "letter code page 437 lacks"),
            std::string::npos)
      << checked.Out;
}

}  // namespace
}  // namespace visitlog::test_support
