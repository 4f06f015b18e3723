// visitlog --check leaves the board as it found it, whatever the board is
// like: inotify sees no file written, made, moved, removed or changed in its
// attributes; a lease another process holds on a board file (Samba's oplock
// for an SMB client) is never broken, and a holder that never answers
// holds the check up no longer than a moment; a share lock of another node
// is told as a hold, not as a fault.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "faults/fault_board.h"
#include "file_holder.h"
#include "program_command.h"
#include "support/lease_holder_posix.h"

namespace visitlog::test_support {
namespace {

// Every change inotify can tell of a directory's entries.
constexpr uint32_t kChanges = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE |
                              IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

// Watches every directory below `root` (and `root`) for changes.
class TreeWatch {
 public:
  explicit TreeWatch(const std::string& root) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    Add(root);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (entry.is_directory()) Add(entry.path().string());
    }
  }
  ~TreeWatch() { close(fd_); }
  TreeWatch(const TreeWatch&) = delete;
  TreeWatch& operator=(const TreeWatch&) = delete;

  // What was seen so far, one "<mask> <directory>/<name>" a line.
  std::string Changes() {
    std::string seen;
    alignas(inotify_event) char buffer[8192];
    pollfd ready{fd_, POLLIN, 0};
    while (poll(&ready, 1, 0) > 0) {
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        seen += std::to_string(event->mask) + " " + directories_[event->wd] + "/" +
                (event->len > 0 ? event->name : "") + "\n";
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return seen;
  }

 private:
  void Add(const std::string& directory) {
    const int wd = inotify_add_watch(fd_, directory.c_str(), kChanges);
    EXPECT_GE(wd, 0) << directory;
    if (wd >= 0) directories_[wd] = directory;
  }
  int fd_;
  std::map<int, std::string> directories_;
};

// `path` as root would leave it for another account (see FaultBoard).
void TakeForRoot(const std::string& path, mode_t mode) {
  if (geteuid() == 0) {
    EXPECT_EQ(chown(path.c_str(), 0, 0), 0) << path;
    EXPECT_EQ(chmod(path.c_str(), mode), 0) << path;
  } else {
    EXPECT_EQ(chmod(path.c_str(), ((mode & 07) << 6) | (mode & 077)), 0) << path;
  }
}

RunSetup CheckSetup(const FaultBoard& fb) {
  RunSetup check = fb.Setup(kFaultTimeAtRealPace);
  check.Arguments = {"--check", "TODAY"};
  return check;
}

struct BoardCase {
  const char* Name;
  bool Store;          // today's store with two callers
  bool Display;        // yesterday's display file in place
  const char* Denied;  // below the board home; "" for none
  mode_t Mode;         // what the denied file or directory is left with
  int ExitStatus;      // of the check
};

TEST(CheckedBoardTest, NothingOnTheBoardChanges) {
  const BoardCase cases[] = {
      {"sound board", true, true, "", 0, 0},
      {"sound board without a store or display file", false, false, "", 0, 0},
      {"store it may only read", true, true, "DATA/VISITLOG.DAT", 0644, 1},
      {"data directory it cannot add the store to", false, true, "DATA", 0755, 1},
      {"display file it cannot write", true, true, "DISPLAY/C0/TODAY.BBS", 0444, 1},
      {"display directory it cannot add to", true, false, "DISPLAY/C0", 0555, 1},
      {"user file it cannot read", true, true, "DATA/ALLUSERS.DAT", 0600, 1},
  };
  for (const BoardCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FaultBoard fb;
    if (c.Store) tools::WriteFileBytes(fb.Board.StorePath(), fb.StoreWith(2));
    if (c.Display) tools::WriteFileBytes(fb.DisplayPath(), "yesterday's display\r\n");
    std::unique_ptr<TreeWatch> watch;
    const RunResult checked = fb.RunAsOrdinaryUser(CheckSetup(fb), [&] {
      if (*c.Denied != '\0') TakeForRoot(fb.Board.Home + "/" + c.Denied, c.Mode);
      watch = std::make_unique<TreeWatch>(fb.Tree.Path());
    });
    EXPECT_EQ(checked.ExitStatus, c.ExitStatus) << checked.Out;
    EXPECT_EQ(watch->Changes(), "") << "the check changed the board";
    EXPECT_FALSE(std::filesystem::exists(fb.Board.StorePath()) && !c.Store)
        << "the check made the store";
    EXPECT_FALSE(std::filesystem::exists(fb.DisplayPath()) && !c.Display)
        << "the check made the display file";
  }
}

struct LeasedCase {
  const char* Name;
  std::string (*Path)(const FaultBoard&);
  bool Needed;  // the check cannot go on without reading it
};

const LeasedCase kLeasedCases[] = {
    {"MAKEWILD.DAT", [](const FaultBoard& fb) { return fb.Board.Home + "/MAKEWILD.DAT"; }, true},
    {"CONFDESC.DAT", [](const FaultBoard& fb) { return fb.Board.Home + "/CONFDESC.DAT"; }, true},
    {"VISITLOG.NOT", [](const FaultBoard& fb) { return fb.Board.Home + "/VISITLOG.NOT"; }, false},
    {"DOOR.SYS", [](const FaultBoard& fb) { return fb.Board.NodeDir(1) + "/DOOR.SYS"; }, false},
    {"ACTIVITY.001", [](const FaultBoard& fb) { return fb.Board.Home + "/ACTIVITY.001"; }, false},
    {"ALLUSERS.DAT", [](const FaultBoard& fb) { return fb.Board.DataDir + "/ALLUSERS.DAT"; },
     false},
    {"VISITLOG.DAT", [](const FaultBoard& fb) { return fb.Board.StorePath(); }, false},
    {"TODAY.BBS", [](const FaultBoard& fb) { return fb.DisplayPath(); }, false},
};

// A holder that never lets go: a run would wait for the kernel to take the
// lease away (lease-break-time, 45 seconds by default); the check does not
// break it at all.
TEST(CheckedBoardTest, NoLeaseIsBroken) {
  for (const LeasedCase& leased : kLeasedCases) {
    for (const LeaseHolder::Kind kind : {LeaseHolder::Kind::Write, LeaseHolder::Kind::Read}) {
      const bool write = kind == LeaseHolder::Kind::Write;
      SCOPED_TRACE(std::string(leased.Name) + (write ? ", write lease" : ", read lease"));
      FaultBoard fb;
      tools::WriteFileBytes(fb.Board.StorePath(), fb.StoreWith(2));
      tools::WriteFileBytes(fb.DisplayPath(), "yesterday's display\r\n");
      RunSetup check = CheckSetup(fb);
      check.TimeoutSeconds = 30;
      RunResult checked;
      {
        LeaseHolder holder(leased.Path(fb), -1, kind);
        if (!holder.Held()) GTEST_SKIP() << "no leases here: " << holder.WhyNot();
        checked = RunVisitlog(check);
        EXPECT_FALSE(holder.Broken()) << "the check broke the lease";
      }
      EXPECT_FALSE(checked.TimedOut);
      EXPECT_EQ(checked.Err, "");
      // A read lease stops no read, and only the store and the display
      // file would be opened for writing by a run.
      const std::string name = leased.Name;
      const bool held = write || name == "VISITLOG.DAT" || name == "TODAY.BBS";
      if (held) {
        EXPECT_NE(checked.Out.find("held by another process now"), std::string::npos)
            << checked.Out;
      } else {
        EXPECT_EQ(checked.Out.find("held by another process"), std::string::npos) << checked.Out;
      }
      if (held && leased.Needed) {
        EXPECT_EQ(checked.ExitStatus, 1) << checked.Out;
        EXPECT_NE(
            checked.Out.find("Checked no further: " + name + " is held by another process now."),
            std::string::npos)
            << checked.Out;
      } else {
        EXPECT_EQ(checked.ExitStatus, 0) << checked.Out;
        EXPECT_NE(checked.Out.find("No problem found."), std::string::npos) << checked.Out;
      }
    }
  }
}

// Another node in the middle of its run holds the store for its update and
// the display file it writes: the check tells the hold, finds no fault, and
// takes no lock itself (the holder keeps its lock throughout).
TEST(CheckedBoardTest, AnotherNodesHoldIsToldAsAHold) {
  const tools::ProgramCommand holder =
      tools::ParseProgramCommand(std::string(VISITLOG_BINARY_DIR) + "/hold_file");
  struct Held {
    std::string (*Path)(const FaultBoard&);
    const char* Mode;
    const char* Note;
  };
  const Held cases[] = {
      {[](const FaultBoard& fb) { return fb.Board.StorePath(); }, "update",
       "NOTE: VISITLOG.DAT is held by another process now"},
      {[](const FaultBoard& fb) { return fb.DisplayPath(); }, "writer",
       "NOTE: the display file is held by another process now"},
  };
  for (const Held& h : cases) {
    SCOPED_TRACE(h.Mode);
    FaultBoard fb;
    tools::WriteFileBytes(fb.Board.StorePath(), fb.StoreWith(2));
    tools::WriteFileBytes(fb.DisplayPath(), "yesterday's display\r\n");
    tools::FileHolder held(holder, h.Path(fb), h.Mode);
    ASSERT_TRUE(held.Holds()) << held.Answer();
    const RunResult checked = RunVisitlog(CheckSetup(fb));
    EXPECT_EQ(checked.ExitStatus, 0) << checked.Out;
    EXPECT_NE(checked.Out.find(h.Note), std::string::npos) << checked.Out;
    EXPECT_NE(checked.Out.find("No problem found."), std::string::npos) << checked.Out;
    tools::FileHolder after(holder, h.Path(fb), h.Mode);
    EXPECT_FALSE(after.Holds()) << "the holder lost its lock during the check";
  }
}

}  // namespace
}  // namespace visitlog::test_support
