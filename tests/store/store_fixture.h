// Shared pieces of the caller-store tests: a sample board in a temporary
// tree with the current directory in node 1's work directory, the board
// context a run would have read, and the store file decoded with the test's
// own offsets.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/file_names.h"
#include "board/bbs_config.h"
#include "current_directory.h"
#include "platform/console.h"
#include "sample_board.h"
#include "store_image.h"
#include "temp_tree.h"

namespace visitlog::storetest {

// The store's layout as the tests read it (store_image.h, not the program's).
constexpr size_t kHeader = tools::store_layout::kHeaderSize;
constexpr size_t kRecord = tools::store_layout::kRecordSize;
// 22 December 2026, the day of every test run.
constexpr int32_t kToday = 261222;
constexpr int32_t kYesterday = 261221;
constexpr char kFakeNow[] = "@2026-12-22 14:34:00";

inline int64_t Little(const std::string& bytes, size_t at, int width) {
  return tools::LittleEndianAt(bytes, at, width);
}

struct StoreFile {
  std::string Bytes;
  std::string Version() const { return tools::ParseStoreHeader(Bytes).Version; }
  int32_t DayKey() const { return tools::ParseStoreHeader(Bytes).DayKey; }
  int32_t Count() const { return tools::ParseStoreHeader(Bytes).Count; }
  std::string Record(int k) const {
    return Bytes.substr(kHeader + kRecord * static_cast<size_t>(k), kRecord);
  }
  std::string UserName(int k) const {
    return tools::ParseStoreRecord(Bytes, kHeader + kRecord * static_cast<size_t>(k)).UserName;
  }
};

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tools::SampleBoardSetup setup;
    setup.Nodes = 16;
    board_ = tools::BuildSampleBoard(tree_.Path(), setup);
    inNode_.Enter(board_.NodeDir(1));
    ConsoleCaptureForTest(&Out, false);
    names_ = LoadFileNames();
    config_.DataPath = ".\\..\\..\\DATA\\";
    config_.NodeNumber = 1;
    config_.HighestConference = 2;
  }
  void TearDown() override {
    ConsoleCaptureForTest(nullptr, false);
    inNode_.Leave();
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
  tools::CurrentDirectory inNode_;
};

}  // namespace visitlog::storetest
