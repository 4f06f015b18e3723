// Board text files of gigabytes: DOOR.SYS or VISITLOG.NOT as a sparse file
// with a line of 2 GiB (no line end at all, or one long line among ordinary
// ones). The run reads only the lines it uses and only the first part of a
// long line, so under an address-space limit of 1 GiB it still ends as the
// board's other lines say: exit status 0, the caller recorded or the report
// for a DOOR.SYS without its lines, and the run's line in the run log; and
// --check reports on the same board.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "faults/fault_board.h"

namespace visitlog::test_support {
namespace {

constexpr long long kHugeLine = 2LL << 30;
constexpr long long kAddressSpace = 1LL << 30;

// `head`, then a hole of `hole` bytes (read as bytes 0, taking no disk),
// then `tail`.
void WriteSparse(const std::string& path, const std::string& head, long long hole,
                 const std::string& tail) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  const auto headSize = static_cast<off_t>(head.size());
  EXPECT_EQ(pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
  EXPECT_EQ(ftruncate(fd, headSize + hole), 0);
  if (!tail.empty()) {
    EXPECT_EQ(pwrite(fd, tail.data(), tail.size(), headSize + hole),
              static_cast<ssize_t>(tail.size()));
  }
  close(fd);
}

// DOOR.SYS of the sample caller up to the end of line `line` (without its
// line end); *rest is the rest, from that line end on.
std::string DoorSysHead(int line, std::string* rest) {
  const std::string text = tools::DoorSysText(tools::SampleCaller());
  size_t cut = 0;
  for (int i = 1; i < line; ++i) cut = text.find("\r\n", cut) + 2;
  const size_t lineEnd = text.find("\r\n", cut);
  *rest = text.substr(lineEnd);
  return text.substr(0, lineEnd);
}

struct Case {
  const char* Name;
  const char* File;  // under the board home, or "" for node 1's DOOR.SYS
  std::string Head;
  std::string Tail;
  const char* RunSays;    // in the run's output
  const char* LogSays;    // in the run-log line
  const char* CheckSays;  // in --check's output
  int CheckStatus;        // 1: --check found a problem
  // The run's clock: fifty times fast for the report's pause, else at the
  // real pace, so that reading gigabytes on a busy machine never takes the
  // run past the two minutes after the caller's log-off.
  const char* FakeTime;
};

std::vector<Case> Cases() {
  std::string doorRest;
  const std::string doorHead = DoorSysHead(11, &doorRest);  // up to the town
  return {
      {"DropFileOfOneLineWithoutEnd", "", "", "",
       ">> Line 30000 , error 62 on accessing DOOR.SYS <<",
       "report >> Line 30000 , error 62 on accessing DOOR.SYS", "DOOR.SYS", 1, kFaultTime},
      // The check comes after the run, which stored the call.
      {"DropFileTownLineOfGigabytes", "", doorHead, doorRest, "", "recorded John Doe",
       "NOTE: the store holds DOOR.SYS's call already", 0, kFaultTimeAtRealPace},
      {"ExclusionListFirstLineOfGigabytes", "VISITLOG.NOT", "", "\r\nU:JOHN DOE\r\n", "",
       "recorded John Doe | 0 listed", "2 entries", 0, kFaultTimeAtRealPace},
  };
}

class HugeTextFilesTest : public testing::TestWithParam<Case> {};

TEST_P(HugeTextFilesTest, LineOfGigabytesCostsNoMemory) {
  const Case& c = GetParam();
  FaultBoard fb;
  const std::string path =
      *c.File == '\0' ? fb.Board.NodeDir(1) + "/DOOR.SYS" : fb.Board.Home + "/" + c.File;
  WriteSparse(path, c.Head, kHugeLine, c.Tail);
  const std::string log = fb.Tree.Join("run.log");

  RunSetup setup = fb.Setup(c.FakeTime);
  setup.AddressSpaceLimit = kAddressSpace;
  setup.Environment["VISITLOG_LOG"] = log;
  const RunResult run = RunVisitlog(setup);
  EXPECT_EQ(run.ExitStatus, 0) << "signal " << run.Signal << "\n" << run.Err;
  EXPECT_NE(run.Out.find(c.RunSays), std::string::npos) << run.Out;
  const std::string logged = tools::ReadFileBytes(log);
  EXPECT_NE(logged.find(c.LogSays), std::string::npos) << logged;
  EXPECT_TRUE(logged.ends_with("\n")) << logged;
  if (std::string(c.LogSays).starts_with("recorded")) {
    const std::vector<tools::SampleRecord> records = fb.StoreRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Trimmed(records[0].UserName), "John Doe");
    // A town line of gigabytes gives its first 30 bytes.
    EXPECT_EQ(records[0].From.substr(0, 15), "Springfield, IL");
  }

  setup.Arguments.insert(setup.Arguments.begin(), "--check");
  const RunResult check = RunVisitlog(setup);
  EXPECT_EQ(check.ExitStatus, c.CheckStatus) << "signal " << check.Signal << "\n" << check.Err;
  EXPECT_NE(check.Out.find(c.CheckSays), std::string::npos) << check.Out;
}

INSTANTIATE_TEST_SUITE_P(EachFile, HugeTextFilesTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.Name; });

}  // namespace
}  // namespace visitlog::test_support
