// Whole runs on boards whose texts name their directories the DOS way, as a
// Windows node on the same board reads them: a trailing dot of a name is no
// part of it, and a code page 437 letter in a directory text is the letter
// of the host's UTF-8 name. The caller is recorded and the display file
// written where a Windows node writes it.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "faults/fault_board.h"

namespace visitlog::test_support {
namespace {

// CONFDESC.DAT of the sample board with conference 0's display directory
// given as `text`.
std::string ConfdescWithDisplayDir(const std::string& text) {
  std::vector<std::string> bulletins;
  std::vector<std::string> displays;
  for (int c = 0; c <= 2; ++c) {
    bulletins.push_back(".\\..\\..\\BULLETIN\\C" + std::to_string(c) + "\\");
    displays.push_back(".\\..\\..\\DISPLAY\\C" + std::to_string(c) + "\\");
  }
  displays[0] = text;
  return tools::ConfdescBytes(3, bulletins, displays);
}

TEST(DosNamesTest, BoardTextsNameTheFilesAWindowsNodeFinds) {
  struct Case {
    const char* What;
    const char* DataPath;     // MAKEWILD.DAT's text
    const char* DisplayDir;   // conference 0's display directory text
    const char* MadeDir;      // made under the board home first ("" none)
    const char* DisplayFile;  // where the display file is, under the board home
  };
  const Case cases[] = {
      {"data path with a trailing dot", ".\\..\\..\\DATA.\\", ".\\..\\..\\DISPLAY\\C0\\", "",
       "DISPLAY/C0/TODAY.BBS"},
      {"display directory with trailing dots", ".\\..\\..\\DATA\\", ".\\..\\..\\display.\\c0..\\",
       "", "DISPLAY/C0/TODAY.BBS"},
      {"display directory in code page 437", ".\\..\\..\\DATA\\", ".\\..\\..\\DISPLAY\\M\x9aLL\\",
       "DISPLAY/M\xc3\x9cLL", "DISPLAY/M\xc3\x9cLL/TODAY.BBS"},
      {"the same in small letters", ".\\..\\..\\DATA\\", ".\\..\\..\\display\\m\x81ll\\",
       "DISPLAY/M\xc3\x9cLL", "DISPLAY/M\xc3\x9cLL/TODAY.BBS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    FaultBoard fb;
    tools::SampleBoardSetup setup;
    tools::WriteFileBytes(fb.Board.Home + "/MAKEWILD.DAT", tools::MakewildBytes(setup, c.DataPath));
    tools::WriteFileBytes(fb.Board.Home + "/CONFDESC.DAT", ConfdescWithDisplayDir(c.DisplayDir));
    if (*c.MadeDir != '\0') tools::MakeDirectories(fb.Board.Home + "/" + c.MadeDir);
    std::remove(fb.Board.StorePath().c_str());

    const RunResult run = fb.Run();
    EXPECT_EQ(run.ExitStatus, 0);
    EXPECT_EQ(run.Out.find(">> Line"), std::string::npos) << run.Out;
    if (tools::FileExists(fb.Board.StorePath())) {
      const std::vector<tools::SampleRecord> records = fb.StoreRecords();
      ASSERT_EQ(records.size(), 1u);
      EXPECT_EQ(Trimmed(records[0].UserName), "John Doe");
    } else {
      ADD_FAILURE() << "no caller store";
    }
    const std::string displayPath = fb.Board.Home + "/" + c.DisplayFile;
    if (tools::FileExists(displayPath)) {
      EXPECT_NE(tools::ReadFileBytes(displayPath).find("John Doe"), std::string::npos);
    } else {
      ADD_FAILURE() << "no display file " << c.DisplayFile;
    }
  }
}

// Two directories whose names differ only in a letter's case, as a board
// tree copied from elsewhere may hold: the one whose name is the text's
// exactly is the one written into, and only a text matching neither exactly
// takes the first of them in sorted order.
TEST(DosNamesTest, TheExactNameWinsOverACaseBlindMatch) {
  struct Case {
    const char* What;
    const char* DisplayDir;  // conference 0's display directory text, code page 437
    const char* Written;     // the directory under the board home that gets TODAY.BBS
    const char* Untouched;   // the other one
  };
  const Case cases[] = {
      {"a-umlaut as written", ".\\..\\..\\DISPLAY\\\x84RGER\\", "DISPLAY/\xc3\xa4RGER",
       "DISPLAY/\xc3\x84RGER"},
      {"A-umlaut as written", ".\\..\\..\\DISPLAY\\\x8eRGER\\", "DISPLAY/\xc3\x84RGER",
       "DISPLAY/\xc3\xa4RGER"},
      {"neither exactly: the first sorted", ".\\..\\..\\DISPLAY\\\x84rger\\",
       "DISPLAY/\xc3\x84RGER", "DISPLAY/\xc3\xa4RGER"},
      {"plain letters as written", ".\\..\\..\\DISPLAY\\Mixed\\", "DISPLAY/Mixed", "DISPLAY/MIXED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    FaultBoard fb;
    tools::WriteFileBytes(fb.Board.Home + "/CONFDESC.DAT", ConfdescWithDisplayDir(c.DisplayDir));
    tools::MakeDirectories(fb.Board.Home + "/" + c.Written);
    tools::MakeDirectories(fb.Board.Home + "/" + c.Untouched);

    const RunResult run = fb.Run();
    EXPECT_EQ(run.Out.find(">> Line"), std::string::npos) << run.Out;
    const std::string written = fb.Board.Home + "/" + c.Written + "/TODAY.BBS";
    ASSERT_TRUE(tools::FileExists(written)) << c.Written;
    EXPECT_NE(tools::ReadFileBytes(written).find("John Doe"), std::string::npos);
    EXPECT_FALSE(tools::FileExists(fb.Board.Home + "/" + c.Untouched + "/TODAY.BBS"));
  }
}

// A display file named as a device of DOS and Windows is the device there,
// never a file: refused with failure 75 on every host before any open, and
// no file of that name is made.
TEST(DosNamesTest, DeviceNamesAreNoFiles) {
  for (const char* name : {"CON", "nul", "Com1", "LPT2", "AUX"}) {
    SCOPED_TRACE(name);
    FaultBoard fb;
    RunSetup setup = fb.Setup();
    setup.Arguments = {name, "-q"};
    const RunResult run = RunVisitlog(setup);
    EXPECT_EQ(run.ExitStatus, 0);
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_NE(run.Out.find(ErrorLine(10130, 75, upper + ".BBS")), std::string::npos) << run.Out;
    EXPECT_NE(run.Err.find("a device's name on DOS and Windows"), std::string::npos) << run.Err;
    EXPECT_FALSE(tools::FileExists(fb.Board.DisplayDir(0) + "/" + name + ".BBS"));
    EXPECT_FALSE(tools::FileExists(fb.Board.DisplayDir(0) + "/" + upper + ".BBS"));
    setup.Arguments.insert(setup.Arguments.begin(), "--check");
    const RunResult check = RunVisitlog(setup);
    EXPECT_EQ(check.ExitStatus, 1);
    EXPECT_NE(check.Out.find("PROBLEM: " + upper + ".BBS is a device's name"), std::string::npos)
        << check.Out;
  }
}

}  // namespace
}  // namespace visitlog::test_support
