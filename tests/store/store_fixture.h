// Shared pieces of the caller-store tests: a sample board in a temporary
// tree with the current directory in node 1's work directory, the board
// context a run would have read, and the store file decoded with the test's
// own offsets.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "board/bbs_config.h"
#include "platform/console.h"
#include "run/file_names.h"
#include "sample_board.h"
#include "temp_tree.h"

namespace visitlog::storetest {

// The store's layout as this test reads it.
constexpr size_t kHeader = 12, kRecord = 77;
// 22 December 2026, the day of every test run.
constexpr int32_t kToday = 261222;
constexpr int32_t kYesterday = 261221;
constexpr char kFakeNow[] = "@2026-12-22 14:34:00";

inline int64_t Little(const std::string& bytes, size_t at, int width) {
  uint64_t value = 0;
  for (int i = 0; i < width; ++i) {
    value |= uint64_t{static_cast<uint8_t>(bytes.at(at + static_cast<size_t>(i)))} << (8 * i);
  }
  if ((value >> (8 * width - 1)) & 1) value |= ~uint64_t{0} << (8 * width);
  return static_cast<int64_t>(value);
}

struct StoreFile {
  std::string Bytes;
  std::string Version() const { return Bytes.substr(0, 4); }
  int32_t DayKey() const { return static_cast<int32_t>(Little(Bytes, 4, 4)); }
  int32_t Count() const { return static_cast<int32_t>(Little(Bytes, 8, 4)); }
  std::string Record(int k) const {
    return Bytes.substr(kHeader + kRecord * static_cast<size_t>(k), kRecord);
  }
  std::string UserName(int k) const { return Record(k).substr(6, 25); }
};

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char* cwd = getcwd(nullptr, 0);
    saved_ = cwd;
    std::free(cwd);
    tools::SampleBoardSetup setup;
    setup.Nodes = 16;
    board_ = tools::BuildSampleBoard(tree_.Path(), setup);
    ASSERT_EQ(chdir(board_.NodeDir(1).c_str()), 0);
    ConsoleCaptureForTest(&Out, false);
    names_ = LoadFileNames();
    config_.DataPath = ".\\..\\..\\DATA\\";
    config_.NodeNumber = 1;
    config_.HighestConference = 2;
  }
  void TearDown() override {
    ConsoleCaptureForTest(nullptr, false);
    ASSERT_EQ(chdir(saved_.c_str()), 0);
  }

  StoreFile ReadStore() const { return {tools::ReadFileBytes(board_.StorePath())}; }
  void WriteStore(const std::string& bytes) const {
    tools::WriteFileBytes(board_.StorePath(), bytes);
  }

  std::string Out;
  tools::TempTree tree_{"visitlog-store"};
  tools::SampleBoard board_;
  FileNames names_;
  BbsConfig config_;

 private:
  std::string saved_;
};

}  // namespace visitlog::storetest
