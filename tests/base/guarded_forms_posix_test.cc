// The two forms of a guarded operation are checked against the failure
// table when the program is built: a copy of src/ with one row of the table
// changed no longer builds the readers that call that handler, and the
// build says which form to call instead. Each case compiles one real source
// of the copy with the build's own compiler.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "node_runs.h"
#include "temp_tree.h"

namespace visitlog {
namespace {

struct FormCase {
  const char* Name;
  const char* Row;      // a row as src/base/error_handling.h writes it ("": none changed)
  const char* Changed;  // that row in the copy
  const char* Source;   // the file compiled, under the copy's src/
  const char* Said;     // what the failed build says ("": it builds)
};

// A reader that drops what the form for a path-changing handler hands back.
constexpr char kDroppedFailure[] = R"(#include "base/guarded_file.h"
namespace visitlog {
void DropTheFailure() {
  GuardedOrPathChange<Handler::DropFileOpen>(location::kDropFileOpen, "DOOR.SYS",
                                             [] { return FileFailure{}; });
}
}  // namespace visitlog
)";

const FormCase kFormCases[] = {
    // The table as it is: every reader builds.
    {"UserFileAsItIs", "", "", "board/user_file.cc", ""},
    {"DropFileAsItIs", "", "", "board/drop_file.cc", ""},
    {"CallerStoreAsItIs", "", "", "store/caller_store.cc", ""},
    // A handler that only reported may now change the path: its callers,
    // which read nothing back, no longer build.
    {"UserFileMayChangePath", "{Handler::UserFile, true, ErrorLineReport, ErrorLineReport}",
     "{Handler::UserFile, true, ErrorLineReport, ChangePath}", "board/user_file.cc",
     "may change the path: call GuardedOrPathChange"},
    {"StoreErrorMayChangePath",
     "{Handler::CallerStoreError, false, ErrorLineReport, ErrorLineReport}",
     "{Handler::CallerStoreError, false, ChangePath, ErrorLineReport}", "store/caller_store.cc",
     "may change the path: call GuardedOrPathChange"},
    {"DropFileReadMayChangePath",
     "{Handler::DropFileRead, false, ErrorLineReport, ErrorLineReport}",
     "{Handler::DropFileRead, false, ChangePath, ErrorLineReport}", "board/drop_file.cc",
     "may change the path: call GuardedOrPathChange"},
    // A handler that changed the path now only reports: the form that hands
    // a failure back is refused too.
    {"DropFileOpenOnlyReports", "{Handler::DropFileOpen, false, ChangePath, ErrorLineReport}",
     "{Handler::DropFileOpen, false, ErrorLineReport, ErrorLineReport}", "board/drop_file.cc",
     "never changes the path: call Guarded"},
    {"StoreWaitTestOnlyReports", "{Handler::StoreWaitTest, true, ChangePath, ErrorLineReport}",
     "{Handler::StoreWaitTest, true, ErrorLineReport, ErrorLineReport}", "store/caller_store.cc",
     "never changes the path: call Guarded"},
    // A row missing from its place.
    {"RowOutOfPlace", "{Handler::UserFile, true, ErrorLineReport, ErrorLineReport}",
     "{Handler::DisplayFileError, true, ErrorLineReport, ErrorLineReport}", "board/user_file.cc",
     "one row per handler"},
    // A failure handed back must be read.
    {"DroppedFailure", "", "", "dropped_failure.cc", "nodiscard"},
};

struct Build {
  bool Built = false;
  std::string Said;
};

Build CompileOne(const std::string& srcDir, const std::string& source) {
  const std::vector<std::string> argv = {VISITLOG_CXX_COMPILER,
                                         "-std=c++20",
                                         "-fsyntax-only",
                                         "-Wall",
                                         "-Wextra",
                                         "-Werror",
                                         "-I",
                                         srcDir,
                                         srcDir + "/" + source};
  tools::ChildProcess child = tools::StartChild(argv, tools::EnvironmentWith({}), srcDir);
  Build build;
  std::string out;
  tools::DrainPipes({child.Out, child.Err}, {&out, &build.Said});
  int status = 0;
  while (waitpid(child.Pid, &status, 0) < 0 && errno == EINTR) {
  }
  build.Built = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  build.Said += out;
  return build;
}

class GuardedFormsTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(GuardedFormsTest, EachCallBuildsOnlyInTheFormItsRowAllows) {
  const FormCase& c = GetParam();
  tools::TempTree tree("guarded-forms");
  const std::string src = tree.Join("src");
  std::filesystem::copy(VISITLOG_SOURCE_DIR "/src", src, std::filesystem::copy_options::recursive);
  tools::WriteFileBytes(src + "/dropped_failure.cc", kDroppedFailure);
  if (*c.Row != '\0') {
    const std::string header = src + "/base/error_handling.h";
    std::string text = tools::ReadFileBytes(header);
    const size_t at = text.find(c.Row);
    ASSERT_NE(at, std::string::npos) << "the table no longer holds " << c.Row;
    text.replace(at, std::string(c.Row).size(), c.Changed);
    tools::WriteFileBytes(header, text);
  }
  const Build build = CompileOne(src, c.Source);
  if (*c.Said == '\0') {
    EXPECT_TRUE(build.Built) << build.Said;
  } else {
    EXPECT_FALSE(build.Built) << c.Source << " built with " << c.Changed;
    EXPECT_NE(build.Said.find(c.Said), std::string::npos) << build.Said;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, GuardedFormsTest, ::testing::ValuesIn(kFormCases),
                         [](const ::testing::TestParamInfo<FormCase>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace visitlog
