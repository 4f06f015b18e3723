// Shared pieces of the board readers' tests: a temporary board tree with the
// current directory in a node's work directory, board files built from the
// test's own offset tables, and whole runs of the program in that node.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "current_directory.h"
#include "platform/console.h"
#include "support/run_binary.h"
#include "temp_tree.h"

namespace visitlog::boardtest {

inline const std::string kBanner =
    "VISITLOG version 3.36, the day's callers of a multi-node Wildcat! board\n";

// A field of a board file: its bytes at an offset from the file's start.
struct Placed {
  size_t Offset;
  std::string Bytes;
};

// `size` zero bytes with the fields written over them.
inline std::string FileBytes(size_t size, std::initializer_list<Placed> fields) {
  std::string bytes(size, '\0');
  for (const Placed& field : fields) {
    if (bytes.size() < field.Offset + field.Bytes.size()) {
      bytes.resize(field.Offset + field.Bytes.size(), '\0');
    }
    std::memcpy(&bytes[field.Offset], field.Bytes.data(), field.Bytes.size());
  }
  return bytes;
}

// A length-prefixed field: the length byte as given, then exactly `capacity`
// character bytes (the characters, then '~' filler that no text may show).
inline std::string Prefixed(int lengthByte, const std::string& characters, size_t capacity) {
  std::string field(1, static_cast<char>(lengthByte));
  field += characters.substr(0, capacity);
  field.resize(1 + capacity, '~');
  return field;
}
inline std::string Prefixed(const std::string& text, size_t capacity) {
  return Prefixed(static_cast<int>(text.size()), text, capacity);
}

// <tmp>/WC is the board home; the test runs in <tmp>/WC/NODES/NODE1, and
// the console's output is captured in Out.
class BoardTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tools::MakeDirectories(NodeDir());
    inNode_.Enter(NodeDir());
    ConsoleCaptureForTest(&Out, false);
  }
  void TearDown() override {
    ConsoleCaptureForTest(nullptr, false);
    inNode_.Leave();
  }

  std::string Home() const { return tree_.Join("WC"); }
  std::string NodeDir() const { return tree_.Join("WC/NODES/NODE1"); }
  void WriteHome(const std::string& name, const std::string& bytes) const {
    tools::WriteFileBytes(Home() + "/" + name, bytes);
  }

  // A whole run of the program in the node directory; faketime runs the
  // clock fifty times fast, so a ten-second pause takes a fifth of a second.
  test_support::RunResult RunInNode(std::vector<std::string> arguments, bool fast = true) const {
    test_support::RunSetup setup;
    setup.Arguments = std::move(arguments);
    setup.Directory = NodeDir();
    setup.Environment["WCNODEID"] = std::nullopt;
    if (fast) setup.FakeTime = "@2026-12-22 14:34:00 x50";
    return test_support::RunVisitlog(setup);
  }

  std::string Out;
  tools::TempTree tree_;

 private:
  tools::CurrentDirectory inNode_;
};

}  // namespace visitlog::boardtest
