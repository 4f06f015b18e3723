// DOS path texts on Windows are native: the host path is the text itself,
// unless the sysop moved a drive with VISITLOG_DRIVE_X.
#include "platform/dos_path.h"

#include <direct.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dos_file.h"
#include "platform/failure.h"
#include "temp_tree.h"

namespace visitlog {
namespace {

class DosPathWin32Test : public ::testing::Test {
 protected:
  void TearDown() override { _putenv_s("VISITLOG_DRIVE_C", ""); }
};

std::string Resolved(std::string_view text) {
  std::string host = "unset";
  EXPECT_EQ(ResolveDosPath(text, &host).Number, kNoFailure) << text;
  return host;
}

TEST_F(DosPathWin32Test, TextsAreUsedAsWritten) {
  const char* texts[] = {
      "C:\\WC\\DATA\\VISITLOG.DAT",
      "c:/wc/data/visitlog.dat",
      "\\\\SERVER\\BOARD\\WC\\DATA\\VISITLOG.DAT",
      ".\\..\\..\\DATA\\",
      "D:ALLUSERS.DAT",
      "\\WC\\MAKEWILD.DAT",
  };
  for (const char* text : texts) EXPECT_EQ(Resolved(text), text);
  EXPECT_EQ(Resolved(""), ".");
}

// A \\?\ path passes its name to the file system unparsed and a \\.\ one
// names a device: a board text written with "/" in either gets "\" before
// Windows sees it, and opens what the same text with "\" opens.
TEST_F(DosPathWin32Test, SlashesInDeviceFormPathsBecomeBackslashes) {
  const struct {
    const char* Text;
    const char* Expected;
  } cases[] = {
      {R"(\\?\Z:/board/WC/DATA/)", R"(\\?\Z:\board\WC\DATA\)"},
      {R"(\\?\Z:\board/WC\DATA/ALLUSERS.DAT)", R"(\\?\Z:\board\WC\DATA\ALLUSERS.DAT)"},
      {R"(\\?\UNC/SERVER/SHARE/WC/)", R"(\\?\UNC\SERVER\SHARE\WC\)"},
      {R"(\\.\Z:/board/WC/)", R"(\\.\Z:\board\WC\)"},
      {R"(\\SERVER/SHARE/WC/)", R"(\\SERVER/SHARE/WC/)"},
      {"C:/WC/DATA/", "C:/WC/DATA/"},
  };
  for (const auto& c : cases) EXPECT_EQ(Resolved(c.Text), c.Expected) << c.Text;
  ASSERT_EQ(_putenv_s("VISITLOG_DRIVE_C", R"(\\?\Z:\BOARDS\ONE)"), 0);
  EXPECT_EQ(Resolved("C:/WC/DATA/"), R"(\\?\Z:\BOARDS\ONE\WC\DATA\)") << "a drive moved there";

  tools::TempTree tree;
  tools::MakeDirectories(tree.Join("WC/DATA"));
  tools::WriteFileBytes(tree.Join("WC/DATA/ALLUSERS.DAT"), "x");
  std::string root = std::filesystem::absolute(tree.Path()).lexically_normal().string();
  for (char& c : root) {
    if (c == '\\') c = '/';
  }
  DosFile file;
  const FileFailure opened =
      OpenDosFile(R"(\\?\)" + root + "/WC/DATA/ALLUSERS.DAT", ShareMode::ReadDenyNone, &file);
  EXPECT_EQ(opened.Number, kNoFailure) << opened.HostPath << ": " << opened.Reason;
  CloseDosFile(&file);
}

TEST_F(DosPathWin32Test, AMovedDriveIsReplacedByItsDirectory) {
  struct Case {
    const char* Setting;
    const char* Text;
    const char* Expected;
  };
  const Case cases[] = {
      {"E:\\BOARDS\\ONE", "C:\\WC\\DATA\\", "E:\\BOARDS\\ONE\\WC\\DATA\\"},
      {"E:\\BOARDS\\ONE\\", "c:\\WC\\DATA\\", "E:\\BOARDS\\ONE\\WC\\DATA\\"},
      {"E:\\BOARDS\\ONE", "C:ALLUSERS.DAT", "E:\\BOARDS\\ONE\\ALLUSERS.DAT"},
      {"\\\\SERVER\\BOARD", "C:\\WC\\", "\\\\SERVER\\BOARD\\WC\\"},
      {"E:\\", "C:", "E:\\"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(_putenv_s("VISITLOG_DRIVE_C", c.Setting), 0);
    EXPECT_EQ(Resolved(c.Text), c.Expected) << c.Setting << " " << c.Text;
  }
  EXPECT_EQ(Resolved("D:\\WC\\"), "D:\\WC\\") << "other drives stay";
}

TEST_F(DosPathWin32Test, CaseBlindnessIsTheFileSystems) {
  tools::TempTree tree;
  tools::MakeDirectories(tree.Join("Wc/Data"));
  tools::WriteFileBytes(tree.Join("Wc/Data/AllUsers.Dat"), "x");
  DosFile file;
  EXPECT_EQ(
      OpenDosFile(tree.Path() + "\\WC\\DATA\\ALLUSERS.DAT", ShareMode::ReadDenyNone, &file).Number,
      kNoFailure);
  EXPECT_EQ(OpenDosFile(tree.Path() + "\\WC\\NODATA\\ALLUSERS.DAT", ShareMode::ReadDenyNone, &file)
                .Number,
            kPathNotFound);
  EXPECT_EQ(
      OpenDosFile(tree.Path() + "\\WC\\DATA\\NONE.DAT", ShareMode::ReadDenyNone, &file).Number,
      kFileNotFound);
}

// --check asks whether a board's directory is there before any run opens
// a file in it: the directory, then its drive.
TEST_F(DosPathWin32Test, FindsWhetherADirectoryAndItsDriveAreThere) {
  tools::TempTree tree;
  tools::MakeDirectories(tree.Join("WC/DISPLAY/C0"));
  tools::WriteFileBytes(tree.Join("WC/MAKEWILD.DAT"), "x");
  // A drive letter this machine does not have.
  char absent = 0;
  const DWORD drives = GetLogicalDrives();
  for (char letter = 'Z'; letter >= 'D' && absent == 0; --letter) {
    if ((drives & (1u << (letter - 'A'))) == 0) absent = letter;
  }
  ASSERT_NE(absent, 0);
  struct Case {
    std::string Text;
    int Failure;
    std::string Why;
  };
  const Case cases[] = {
      {tree.Path() + "\\WC\\DISPLAY\\C0\\", kNoFailure, ""},
      {tree.Path() + "\\wc\\display\\c0", kNoFailure, ""},
      {tree.Path() + "\\WC\\DISPLAY\\C1\\", kPathNotFound, "no such directory"},
      {tree.Path() + "\\WC\\MAKEWILD.DAT\\", kPathNotFound, "no such directory"},
      {std::string(1, absent) + ":\\WC\\DATA\\", kPathNotFound,
       std::string("drive ") + absent + ": is not there"},
  };
  for (const Case& c : cases) {
    std::string host;
    const FileFailure failure = FindDosDirectory(c.Text, &host);
    EXPECT_EQ(failure.Number, c.Failure) << c.Text;
    if (c.Failure != kNoFailure) {
      EXPECT_EQ(failure.Reason, c.Why) << c.Text;
    }
    EXPECT_EQ(host, c.Text);
  }
}

// A board on a share names its directories \\SERVER\SHARE\...: the sysop
// reads them as written, in --check, reports, standard error and the run
// log, never as a path on the current drive. Other paths become absolute
// without "." and ".." steps.
TEST_F(DosPathWin32Test, PathsForPeopleKeepAShareAsWritten) {
  const std::string share = R"(\\SERVER\BOARD\WC\DATA\VISITLOG.DAT)";
  EXPECT_EQ(HostPathForPeople(share), share);
  EXPECT_EQ(HostPathForPeople(R"(\\SERVER\BOARD\WC\DATA\)"), R"(\\SERVER\BOARD\WC\DATA\)");
  // A file on a share that cannot be reached: the failure names it as written.
  DosFile file;
  const FileFailure failure = OpenDosFile(share, ShareMode::ReadDenyNone, &file);
  EXPECT_NE(failure.Number, kNoFailure);
  EXPECT_EQ(failure.HostPath, share);
  std::string host;
  const FileFailure missing = FindDosDirectory(R"(\\SERVER\BOARD\WC\DISPLAY\C0\)", &host);
  EXPECT_EQ(missing.Number, kPathNotFound);
  EXPECT_EQ(missing.HostPath, R"(\\SERVER\BOARD\WC\DISPLAY\C0\)");

  tools::TempTree tree;
  tools::MakeDirectories(tree.Join("WC/NODES/NODE1"));
  char saved[MAX_PATH];
  ASSERT_GT(GetCurrentDirectoryA(MAX_PATH, saved), 0u);
  ASSERT_TRUE(SetCurrentDirectoryA(tree.Join("WC/NODES/NODE1").c_str()));
  char home[MAX_PATH];
  ASSERT_GT(GetFullPathNameA(tree.Join("WC").c_str(), MAX_PATH, home, nullptr), 0u);
  EXPECT_EQ(HostPathForPeople(".\\..\\..\\MAKEWILD.DAT"), std::string(home) + "\\MAKEWILD.DAT");
  EXPECT_EQ(HostPathForPeople("./../../DISPLAY/C0/"), std::string(home) + "\\DISPLAY\\C0\\");
  ASSERT_TRUE(SetCurrentDirectoryA(saved));
}

// The host path a message shows is the one the open tried: a share or a
// \\?\ path as it stands (their "." and ".." are names, and Windows' own
// absolute form of them is another path), a device name not the device.
TEST_F(DosPathWin32Test, HostPathsForPeopleAreThePathsTried) {
  char* cwd = _getcwd(nullptr, 0);
  const std::string current = cwd;
  std::free(cwd);
  struct Case {
    std::string Tried;
    std::string Shown;
  };
  const Case cases[] = {
      {R"(\\?\Z:\BOARD\WC\DATA\ALLUSERS.DAT)", R"(\\?\Z:\BOARD\WC\DATA\ALLUSERS.DAT)"},
      {R"(\\SERVER\SHARE\WC\DATA\ALLUSERS.DAT)", R"(\\SERVER\SHARE\WC\DATA\ALLUSERS.DAT)"},
      {R"(\\?\UNC\SERVER\SHARE\WC\..\X)", R"(\\?\UNC\SERVER\SHARE\WC\..\X)"},
      {"CON.BBS", current + R"(\CON.BBS)"},
      {R"(.\..\NODES\..\X.DAT)",
       std::filesystem::path(current).parent_path().string() + R"(\X.DAT)"},
  };
  for (const Case& c : cases) EXPECT_EQ(HostPathForPeople(c.Tried), c.Shown) << c.Tried;

  // A failed open through a drive moved to a \\?\ path names that path.
  tools::TempTree tree;
  const std::string root =
      R"(\\?\)" + std::filesystem::absolute(tree.Path()).lexically_normal().string();
  ASSERT_EQ(_putenv_s("VISITLOG_DRIVE_C", root.c_str()), 0);
  DosFile file;
  const FileFailure failure = OpenDosFile(R"(C:\NONE.DAT)", ShareMode::ReadDenyNone, &file);
  EXPECT_EQ(failure.Number, kFileNotFound);
  EXPECT_EQ(failure.HostPath, root + R"(\NONE.DAT)");
}

}  // namespace
}  // namespace visitlog
