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
}

}  // namespace
}  // namespace visitlog
