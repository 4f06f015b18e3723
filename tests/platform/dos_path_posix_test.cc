#include "platform/dos_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "current_directory.h"
#include "platform/failure.h"
#include "temp_tree.h"

namespace visitlog {
namespace {

using tools::MakeDirectories;
using tools::TempTree;
using tools::WriteFileBytes;

// Runs the test body with the current directory inside the tree.
class DosPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeDirectories(tree_.Join("Wc/Nodes/Node1"));
    MakeDirectories(tree_.Join("Wc/data"));
    WriteFileBytes(tree_.Join("Wc/MakeWild.Dat"), "x");
    WriteFileBytes(tree_.Join("Wc/data/AllUsers.dat"), "x");
    inNode_.Enter(tree_.Join("Wc/Nodes/Node1"));
  }
  void TearDown() override {
    inNode_.Leave();
    unsetenv("VISITLOG_DRIVE_C");
  }
  TempTree tree_;
  tools::CurrentDirectory inNode_;
};

TEST_F(DosPathTest, HomePrefixAndMixedCase) {
  std::string host;
  ASSERT_EQ(ResolveDosPath(".\\..\\..\\MAKEWILD.DAT", &host).Number, kNoFailure);
  EXPECT_EQ(host, "./../../MakeWild.Dat");
  ASSERT_EQ(ResolveDosPath(".\\..\\..\\DATA\\ALLUSERS.DAT", &host).Number, kNoFailure);
  EXPECT_EQ(host, "./../../data/AllUsers.dat");
  ASSERT_EQ(ResolveDosPath("./../../Data/allusers.DAT", &host).Number, kNoFailure);
  EXPECT_EQ(host, "./../../data/AllUsers.dat");
}

TEST_F(DosPathTest, NewFileKeepsItsNameAsWritten) {
  std::string host;
  ASSERT_EQ(ResolveDosPath(".\\..\\..\\DATA\\VISITLOG.DAT", &host).Number, kNoFailure);
  EXPECT_EQ(host, "./../../data/VISITLOG.DAT");
  ASSERT_EQ(ResolveDosPath("TODAY.BBS", &host).Number, kNoFailure);
  EXPECT_EQ(host, "TODAY.BBS");
}

// One board text names the same file as on Windows: a component's trailing
// dots and blanks are dropped, and code page 437 letters find the host's
// UTF-8 names, letter case aside.
TEST_F(DosPathTest, BoardTextsNameWhatTheyNameOnWindows) {
  MakeDirectories(tree_.Join("Wc/DISPLAY/M\xc3\x9cLL"));  // MÜLL in UTF-8
  MakeDirectories(tree_.Join("Wc/DISPLAY/Caf\xc3\xa9"));  // Café
  struct Case {
    const char* Text;
    const char* Host;
  };
  const Case cases[] = {
      {".\\..\\..\\DATA.\\ALLUSERS.DAT", "./../../data/AllUsers.dat"},
      {".\\..\\..\\DATA..\\ALLUSERS.DAT.", "./../../data/AllUsers.dat"},
      {".\\..\\..\\DATA \\ALLUSERS.DAT", "./../../data/AllUsers.dat"},
      {".\\..\\..\\DISPLAY\\M\x9aLL\\", "./../../DISPLAY/M\xc3\x9cLL/"},
      {".\\..\\..\\display\\m\x81ll\\", "./../../DISPLAY/M\xc3\x9cLL/"},
      {".\\..\\..\\DISPLAY\\CAF\x90\\", "./../../DISPLAY/Caf\xc3\xa9/"},  // É
      {".\\..\\..\\DISPLAY\\M\x9aLL\\TODAY.BBS", "./../../DISPLAY/M\xc3\x9cLL/TODAY.BBS"},
  };
  for (const Case& c : cases) {
    std::string host;
    EXPECT_EQ(ResolveDosPath(c.Text, &host).Number, kNoFailure) << c.Text;
    EXPECT_EQ(host, c.Host) << c.Text;
  }
  std::string host;
  // Another letter is another name; a name not in code page 437's UTF-8 form
  // is not matched by its bytes taken as UTF-8.
  EXPECT_EQ(ResolveDosPath(".\\..\\..\\DISPLAY\\M\x9bLL\\X", &host).Number, kPathNotFound);
  EXPECT_EQ(ResolveDosPath(".\\..\\..\\DISPLAY\\M\xc3\x9cLL\\X", &host).Number, kNoFailure)
      << "the host's own bytes, as a command line gives them";
}

// Beside a case-blind match, the name that holds the text's characters
// exactly is the one taken; without one, the first in sorted order.
TEST_F(DosPathTest, TheExactNameWinsOverACaseBlindMatch) {
  MakeDirectories(tree_.Join("Wc/DISPLAY/\xc3\xa4RGER"));  // äRGER
  MakeDirectories(tree_.Join("Wc/DISPLAY/\xc3\x84RGER"));  // ÄRGER
  MakeDirectories(tree_.Join("Wc/DISPLAY/M\xc3\xbcll"));   // Müll
  MakeDirectories(tree_.Join("Wc/DISPLAY/M\xc3\x9cLL"));   // MÜLL
  struct Case {
    const char* Text;
    const char* Host;
  };
  const Case cases[] = {
      {".\\..\\..\\DISPLAY\\\x84RGER\\", "./../../DISPLAY/\xc3\xa4RGER/"},
      {".\\..\\..\\DISPLAY\\\x8eRGER\\", "./../../DISPLAY/\xc3\x84RGER/"},
      {".\\..\\..\\DISPLAY\\\x84rger\\", "./../../DISPLAY/\xc3\x84RGER/"},
      {".\\..\\..\\DISPLAY\\M\x81ll\\X.BBS", "./../../DISPLAY/M\xc3\xbcll/X.BBS"},
      {".\\..\\..\\DISPLAY\\M\x9aLL\\X.BBS", "./../../DISPLAY/M\xc3\x9cLL/X.BBS"},
      {".\\..\\..\\DISPLAY\\m\x81LL\\X.BBS", "./../../DISPLAY/M\xc3\x9cLL/X.BBS"},
  };
  for (const Case& c : cases) {
    std::string host;
    EXPECT_EQ(ResolveDosPath(c.Text, &host).Number, kNoFailure) << c.Text;
    EXPECT_EQ(host, c.Host) << c.Text;
  }
}

TEST_F(DosPathTest, MissingDirectoryIsPathNotFound) {
  // The failure names the host path as far as it was followed, and what was
  // missing there.
  const std::string home = std::filesystem::current_path().parent_path().parent_path().string();
  std::string host;
  const FileFailure missing = ResolveDosPath(".\\..\\..\\NOWHERE\\X.DAT", &host);
  EXPECT_EQ(missing.Number, kPathNotFound);
  EXPECT_EQ(missing.HostPath, home + "/NOWHERE");
  EXPECT_EQ(missing.Reason, "no such directory");
  const FileFailure notDirectory = ResolveDosPath(".\\..\\..\\MAKEWILD.DAT\\X.DAT", &host);
  EXPECT_EQ(notDirectory.Number, kPathNotFound);
  EXPECT_EQ(notDirectory.HostPath, home + "/MakeWild.Dat");
  EXPECT_EQ(notDirectory.Reason, "not a directory");
}

TEST_F(DosPathTest, DriveLettersMapThroughTheEnvironment) {
  std::string host;
  const FileFailure unmapped = ResolveDosPath("C:\\WC\\MAKEWILD.DAT", &host);
  EXPECT_EQ(unmapped.Number, kPathNotFound);
  EXPECT_EQ(unmapped.HostPath, "C:\\WC\\MAKEWILD.DAT") << "as the board wrote it";
  EXPECT_EQ(unmapped.Reason,
            "drive C: is not mapped; set VISITLOG_DRIVE_C to the host directory for it");
  setenv("VISITLOG_DRIVE_C", tree_.Path().c_str(), 1);
  ASSERT_EQ(ResolveDosPath("c:\\wc\\makewild.dat", &host).Number, kNoFailure);
  EXPECT_EQ(host, tree_.Join("Wc/MakeWild.Dat"));
  ASSERT_EQ(ResolveDosPath("C:\\WC\\DATA\\", &host).Number, kNoFailure);
  EXPECT_EQ(host, tree_.Join("Wc/data/"));
  EXPECT_EQ(DriveSettingName('d'), "VISITLOG_DRIVE_D");
  // A drive letter is a letter and a colon, in either case.
  EXPECT_EQ(DriveLetterOf("c:\\WC"), 'C');
  EXPECT_EQ(DriveLetterOf("D:"), 'D');
  EXPECT_EQ(DriveLetterOf("1:\\WC"), 0);
  EXPECT_EQ(DriveLetterOf(".\\..\\"), 0);
  EXPECT_EQ(DriveLetterOf("C"), 0);
  EXPECT_EQ(DriveLetterOf("\x84:"), 0);
}

}  // namespace
}  // namespace visitlog
