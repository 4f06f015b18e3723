// Board files that are not regular files: a FIFO, a socket or a device in
// the place of a file. Such a file would make the run wait for ever for a
// writer or reader that never comes (holding the caller store's update
// handle, so every other node loses its caller), or read endless bytes. Each
// is refused at once with failure 75 under the handler of that file, and
// another node's caller is still recorded meanwhile.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <thread>

#include "faults/fault_board.h"

namespace visitlog::test_support {
namespace {

// Long enough for a slow sanitizer build, far shorter than a hang.
constexpr double kBoundSeconds = 20;

enum class Kind { Fifo, Socket, Device };

void MakeNonRegular(const std::string& path, Kind kind) {
  std::remove(path.c_str());
  switch (kind) {
    case Kind::Fifo:
      ASSERT_EQ(mkfifo(path.c_str(), 0666), 0) << path;
      break;
    case Kind::Socket: {
      int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      ASSERT_GE(fd, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      ASSERT_LT(path.size(), sizeof address.sun_path) << path;
      std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
      ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
      close(fd);  // the socket file stays
      break;
    }
    case Kind::Device:
      // Endless zero bytes: a text read would never find a line end.
      ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0) << path;
      break;
  }
}

struct Case {
  const char* Name;
  std::function<std::string(const tools::SampleBoard&)> Path;
  Kind Type;
  std::string Expected;  // in the run's output
  int Stored;            // callers in the store afterwards; -1: no store was made
};

TEST(NonRegularFilesTest, EachIsRefusedAtOnceUnderItsHandler) {
  const Case cases[] = {
      {"drop file FIFO", [](auto& b) { return b.NodeDir(1) + "/DOOR.SYS"; }, Kind::Fifo,
       ErrorLine(10070, 75, "DOOR.SYS"), -1},
      {"drop file device", [](auto& b) { return b.NodeDir(1) + "/DOOR.SYS"; }, Kind::Device,
       ErrorLine(10070, 75, "DOOR.SYS"), -1},
      {"activity log FIFO", [](auto& b) { return b.Home + "/ACTIVITY.001"; }, Kind::Fifo,
       ErrorLine(10082, 75, "ACTIVITY.001"), -1},
      {"activity log socket", [](auto& b) { return b.Home + "/ACTIVITY.001"; }, Kind::Socket,
       ErrorLine(10082, 75, "ACTIVITY.001"), -1},
      {"store FIFO", [](auto& b) { return b.StorePath(); }, Kind::Fifo,
       ErrorLine(10000, 75, "VISITLOG.DAT"), -1},
      {"store device", [](auto& b) { return b.StorePath(); }, Kind::Device,
       ErrorLine(10000, 75, "VISITLOG.DAT"), -1},
      {"display file FIFO", [](auto& b) { return b.DisplayDir(0) + "/TODAY.BBS"; }, Kind::Fifo,
       ErrorLine(10130, 75, "TODAY.BBS"), 1},
      {"user file FIFO", [](auto& b) { return b.DataDir + "/ALLUSERS.DAT"; }, Kind::Fifo,
       ErrorLine(60000, 75, "ALLUSERS.DAT"), -1},
      {"board configuration FIFO", [](auto& b) { return b.Home + "/MAKEWILD.DAT"; }, Kind::Fifo,
       "ERROR - cannot access MAKEWILD.DAT from within current directory", -1},
      // The exclusion list is optional: one that cannot be read is no list.
      {"exclusion list FIFO", [](auto& b) { return b.Home + "/VISITLOG.NOT"; }, Kind::Fifo,
       "Quiet Mode -- Processing Callers, Please wait! ... (*)", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    FaultBoard fb;
    const std::string path = c.Path(fb.Board);
    MakeNonRegular(path, c.Type);
    RunSetup setup;
    setup.Arguments = {"TODAY", "-q"};
    setup.Directory = fb.Board.NodeDir(1);
    setup.Environment["WCNODEID"] = std::nullopt;
    setup.FakeTime = kFaultTime;
    setup.TimeoutSeconds = kBoundSeconds;
    RunResult run = RunVisitlog(setup);
    ASSERT_FALSE(run.TimedOut) << "the run hung";
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_NE(run.Out.find(c.Expected), std::string::npos) << run.Out;
    // The file is left as it was.
    struct stat info {};
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_FALSE(S_ISREG(info.st_mode));
    if (c.Stored < 0) {
      EXPECT_TRUE(path == fb.Board.StorePath() || !tools::FileExists(fb.Board.StorePath()));
    } else {
      EXPECT_EQ(fb.StoreRecords().size(), static_cast<size_t>(c.Stored));
    }
  }
}

// Node 1's DOOR.SYS is a FIFO while node 2's caller is captured: node 1
// reports at once and lets go of the store, and node 2 records its caller
// (a run blocked in that open would hold the update handle and make node 2
// fail its wait test with failure 70).
TEST(NonRegularFilesTest, AnotherNodesCallerIsRecordedWhileOneDropFileIsAFifo) {
  FaultBoard fb;
  MakeNonRegular(fb.Board.NodeDir(1) + "/DOOR.SYS", Kind::Fifo);
  tools::SampleCaller second;
  second.Name = "JANE ROE";
  second.Node = 2;
  tools::WriteDoorSys(fb.Board, 2, second);
  tools::WriteActivityLog(fb.Board, 2, false);

  auto setupFor = [&](int node) {
    RunSetup setup;
    setup.Arguments = {"TODAY", "-q"};
    setup.Directory = fb.Board.NodeDir(node);
    setup.Environment["WCNODEID"] = std::to_string(node);
    setup.FakeTime = kFaultTime;
    setup.TimeoutSeconds = kBoundSeconds;
    return setup;
  };
  RunResult first;
  std::thread nodeOne([&] { first = RunVisitlog(setupFor(1)); });
  // Node 1 is well into its run (or done) before node 2 starts.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  RunResult other = RunVisitlog(setupFor(2));
  nodeOne.join();

  ASSERT_FALSE(first.TimedOut) << "node 1 hung";
  EXPECT_NE(first.Out.find(ErrorLine(10070, 75, "DOOR.SYS")), std::string::npos) << first.Out;
  ASSERT_FALSE(other.TimedOut);
  EXPECT_EQ(other.Out.find(">> Line"), std::string::npos) << other.Out;
  std::vector<tools::SampleRecord> records = fb.StoreRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(Trimmed(records[0].UserName), "Jane Roe");
  EXPECT_EQ(records[0].Node, 2);
}

}  // namespace
}  // namespace visitlog::test_support
