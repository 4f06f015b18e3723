// DOS path texts on Windows are native: the host path is the text itself,
// unless the sysop moved a drive with VISITLOG_DRIVE_X.
#include "platform/dos_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
  EXPECT_EQ(ResolveDosPath(text, &host), kNoFailure) << text;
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
  EXPECT_EQ(OpenDosFile(tree.Path() + "\\WC\\DATA\\ALLUSERS.DAT", ShareMode::ReadDenyNone, &file),
            kNoFailure);
  EXPECT_EQ(OpenDosFile(tree.Path() + "\\WC\\NODATA\\ALLUSERS.DAT", ShareMode::ReadDenyNone, &file),
            kPathNotFound);
  EXPECT_EQ(OpenDosFile(tree.Path() + "\\WC\\DATA\\NONE.DAT", ShareMode::ReadDenyNone, &file),
            kFileNotFound);
}

}  // namespace
}  // namespace visitlog
