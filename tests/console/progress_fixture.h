// The fixture of the progress tests: a console captured as a terminal (or
// not), the keyboard and timer idle, quiet mode off, the colour set.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/progress.h"
#include "console/screen.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/timer.h"

namespace visitlog {

inline const std::string kQuiet = "Quiet Mode -- Processing Callers, Please wait! ... ( )";

class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(true); }
  void TearDown() override { KeyboardRestore(); }
  void Start(bool terminal) {
    out_.clear();
    ConsoleCaptureForTest(&out_, terminal);
    KeyboardRestore();
    DisarmTimer();
    SetQuietMode(false);
    ResetPropeller();
    UsePalette(ColourPalette());
  }
  // What the console sent since the last call.
  std::string Take() {
    ConsoleFlush();
    std::string taken = out_;
    out_.clear();
    return taken;
  }
  std::string out_;
};

}  // namespace visitlog
