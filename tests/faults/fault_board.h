// Shared by the fault-injection tests: a sample board whose node 1 holds a
// caller who logged off at 14:31, a run of the real program on it at 14:32
// under faketime (fifty times fast, so the reports' 10-second pauses take a
// fifth of a second), and the check that the caller store is still whole.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "sample_board.h"
#include "support/run_binary.h"
#include "temp_tree.h"

namespace visitlog::test_support {

inline constexpr char kFaultTime[] = "@2026-12-22 14:32:00 x50";
// The same moment with the clock going at its real pace.
inline constexpr char kFaultTimeAtRealPace[] = "@2026-12-22 14:32:00";
inline const int32_t kFaultDay = tools::DayKeyOf(2026, 12, 22);

struct FaultBoard {
  tools::TempTree Tree{"visitlog-faults"};
  tools::SampleBoard Board;

  FaultBoard() {
    Board = tools::BuildSampleBoard(Tree.Path(), tools::SampleBoardSetup());
    tools::WriteDoorSys(Board, 1, tools::SampleCaller());
    tools::WriteActivityLog(Board, 1, false);
  }

  std::string DisplayPath() const { return Board.DisplayDir(0) + "/TODAY.BBS"; }

  // Today's store with `count` callers named "Caller <k>".
  std::string StoreWith(int count) const {
    std::vector<tools::SampleRecord> records(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
      records[static_cast<size_t>(k)].UserName = "Caller " + std::to_string(k);
    }
    return tools::StoreBytes(kFaultDay, records);
  }

  RunResult Run(long long fileSizeLimit = -1, const std::string& fakeTime = kFaultTime) const {
    RunSetup setup = Setup(fakeTime);
    setup.FileSizeLimit = fileSizeLimit;
    return RunVisitlog(setup);
  }

  RunSetup Setup(const std::string& fakeTime = kFaultTime) const {
    RunSetup setup;
    setup.Arguments = {"TODAY", "-q"};
    setup.Directory = Board.NodeDir(1);
    setup.Environment["WCNODEID"] = std::nullopt;
    setup.FakeTime = fakeTime;
    return setup;
  }

  // A run whose permission bits hold as for an ordinary user. A test process
  // running as root (whom they do not stop) gives the board tree and a copy
  // of the program to the unprivileged user "nobody" and runs it as that user.
  // `setup` is the run's (Setup() when not given); `beforeRun`, when given,
  // runs just before the program, once the tree is the user's.
  RunResult RunAsOrdinaryUser() const { return RunAsOrdinaryUser(Setup()); }
  RunResult RunAsOrdinaryUser(RunSetup setup, const std::function<void()>& beforeRun = {}) const {
    if (geteuid() != 0) {
      if (beforeRun) beforeRun();
      return RunVisitlog(setup);
    }
    constexpr int kNobody = 65534;
    const std::string program = Tree.Join("visitlog");
    if (!std::filesystem::exists(program)) std::filesystem::copy_file(VISITLOG_BINARY, program);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Tree.Path())) {
      EXPECT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
    }
    EXPECT_EQ(chown(Tree.Path().c_str(), kNobody, kNobody), 0);
    if (beforeRun) beforeRun();
    setup.Program = program;
    setup.RunAsUser = kNobody;
    return RunVisitlog(setup);
  }

  // The store's records; fails the test when the store is not readable: a
  // header of today, and every counted record within the file.
  std::vector<tools::SampleRecord> StoreRecords() const {
    std::string bytes = tools::ReadFileBytes(Board.StorePath());
    int32_t dayKey = 0;
    int32_t count = 0;
    EXPECT_GE(bytes.size(), 12u) << "store shorter than its header";
    EXPECT_EQ(bytes.substr(0, 4), "3.30");
    std::vector<tools::SampleRecord> records = tools::ParseStoreRecords(bytes, &dayKey, &count);
    EXPECT_EQ(dayKey, kFaultDay);
    EXPECT_GE(count, 0);
    EXPECT_GE(static_cast<long long>(bytes.size()), 12 + 77LL * count)
        << "the header counts records the file does not hold";
    EXPECT_EQ(static_cast<int32_t>(records.size()), count);
    return records;
  }
};

// A store text without the blanks that fill it to its width.
inline std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The error-line report as the run printed it.
inline std::string ErrorLine(int location, int failure, const std::string& name) {
  return ">> Line " + std::to_string(location) + " , error " + std::to_string(failure) +
         " on accessing " + name + " <<";
}

}  // namespace visitlog::test_support
