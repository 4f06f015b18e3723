// The fixture of whole runs in a tmux pane: a temporary board, the pane's
// screen read back as rows, the end of the pane's command waited for, and
// the terminal's settings checked after it. The pane's command writes
// `stty -a` into stty.txt and then ended.txt into the directory it ran in;
// each test's own Command sets `dir_` to that directory.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos_file.h"
#include "sample_board.h"
#include "support/tmux_pane.h"
#include "temp_tree.h"

namespace visitlog::test_support {

class PaneRunTest : public ::testing::Test {
 protected:
  // The program's first line, as the pane shows it.
  static inline const std::string kBanner =
      "VISITLOG version 3.36, the day's callers of a multi-node Wildcat! board";

  // True once the pane's command has written ended.txt; false after
  // `seconds`.
  bool WaitForEnd(double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (tools::FileExists(dir_ + "/ended.txt")) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // Echo and line editing on after the run, the cursor shown.
  void ExpectSaneTerminal(const TmuxPane& pane) {
    std::string stty = tools::ReadFileBytes(dir_ + "/stty.txt");
    EXPECT_NE(stty.find(" echo "), std::string::npos) << stty;
    EXPECT_EQ(stty.find("-echo "), std::string::npos) << stty;
    EXPECT_EQ(stty.find("-icanon"), std::string::npos) << stty;
    EXPECT_EQ(pane.Display("#{cursor_flag}"), "1") << "cursor shown";
  }

  // The opening screen as both builds draw it: the frame, the scanning
  // panel, the status row and the title box in blue on cyan.
  static void ExpectOpeningScreen(const std::vector<std::string>& rows,
                                  const std::string& coloured) {
    std::string rule;
    for (int i = 0; i < 78; ++i) rule += "\u2500";
    EXPECT_EQ(rows[0], "\u250c" + rule + "\u2510");
    EXPECT_EQ(rows[1].substr(0, 25), "\u2502 VISITLOG version 3.36");
    EXPECT_NE(rows[7].find("\u2550 Scanning Callers \u2550"), std::string::npos) << rows[7];
    EXPECT_NE(rows[11].find("Reading       : "), std::string::npos);
    EXPECT_NE(rows[12].find("Last processed: "), std::string::npos);
    EXPECT_EQ(rows[24].substr(0, 9), "ESC-Abort");
    EXPECT_NE(rows[24].find("Node: 1"), std::string::npos);
    EXPECT_NE(coloured.find("\x1b[34m\x1b[46m"), std::string::npos) << coloured.substr(0, 300);
  }

  // A capture as the pane's 25 rows, without trailing blanks.
  static std::vector<std::string> Rows(const std::string& capture) {
    std::vector<std::string> rows;
    size_t start = 0;
    while (start < capture.size()) {
      size_t end = capture.find('\n', start);
      if (end == std::string::npos) end = capture.size();
      std::string row = capture.substr(start, end - start);
      // Painted blanks and never-written cells read the same.
      while (!row.empty() && row.back() == ' ') row.pop_back();
      rows.push_back(row);
      start = end + 1;
    }
    rows.resize(25);
    return rows;
  }

  // The sample board with node 1's DOOR.SYS written.
  tools::SampleBoard MakeBoard() {
    board_ = tools::BuildSampleBoard(tree_.Path(), tools::SampleBoardSetup{});
    tools::WriteDoorSys(board_, 1, tools::SampleCaller{});
    return board_;
  }

  tools::TempTree tree_;
  tools::SampleBoard board_;
  std::string dir_;
};

}  // namespace visitlog::test_support
