#include "platform/dos_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/dos_file_fixture.h"
#include "platform/dos_path.h"
#include "platform/failure.h"
#include "temp_tree.h"

namespace visitlog {
namespace {

using tools::ReadFileBytes;
using tools::TempTree;
using tools::WriteFileBytes;

TEST(DosFileTest, CreateEmptiesAndReadWriteCreates) {
  TempTree tree;
  std::string path = tree.Join("LIST.BBS");
  WriteFileBytes(path, "old contents");
  DosFile file;
  ASSERT_EQ(OpenDosFile(path, ShareMode::CreateDenyWrite, &file).Number, kNoFailure);
  int64_t length = -1;
  ASSERT_EQ(FileLength(file, &length).Number, kNoFailure);
  EXPECT_EQ(length, 0);
  const uint8_t bytes[] = {'a', 'b'};
  ASSERT_EQ(WriteAt(file, 3, bytes).Number, kNoFailure);
  CloseDosFile(&file);
  EXPECT_EQ(ReadFileBytes(path), std::string("\0\0\0ab", 5));

  std::string fresh = tree.Join("NEW.DAT");
  ASSERT_EQ(OpenDosFile(fresh, ShareMode::ReadWriteDenyWrite, &file).Number, kNoFailure);
  uint8_t header[12];
  size_t got = 99;
  ASSERT_EQ(ReadAt(file, 0, header, &got).Number, kNoFailure);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(ReadExactAt(file, 0, header).Number, kInputPastEnd);
}

// --check asks what each of a run's opens would meet, touching nothing: a
// file is neither made nor emptied, and no lock is left behind. As a real
// open, with the numbers a real open gives.
TEST(DosFileTest, ProbeAnswersAsTheOpenWouldAndTouchesNothing) {
  TempTree tree;
  WriteFileBytes(tree.Join("STORE.DAT"), "twelve bytes");
  tools::MakeDirectories(tree.Join("DIR"));
  const struct {
    const char* Name;
    ShareMode Mode;
    int Failure;
  } cases[] = {
      {"STORE.DAT", ShareMode::ReadDenyNone, kNoFailure},
      {"STORE.DAT", ShareMode::ReadWriteDenyWrite, kNoFailure},
      {"STORE.DAT", ShareMode::CreateDenyWrite, kNoFailure},
      {"NONE.DAT", ShareMode::ReadDenyNone, kFileNotFound},
      {"NONE.DAT", ShareMode::ReadDenyWrite, kFileNotFound},
      {"NONE.DAT", ShareMode::ReadWriteDenyWrite, kNoFailure},  // a run makes it
      {"NONE.BBS", ShareMode::CreateDenyWrite, kNoFailure},
      {"NODIR/NEW.BBS", ShareMode::CreateDenyWrite, kPathNotFound},
      {"DIR", ShareMode::ReadWriteDenyWrite, kPathFileAccess},
      {"CON.BBS", ShareMode::CreateDenyWrite, kPathFileAccess},  // a device, never opened
  };
  for (const auto& c : cases) {
    bool held = true;
    const FileFailure failure = ProbeDosFile(tree.Join(c.Name), c.Mode, &held);
    EXPECT_EQ(failure.Number, c.Failure) << c.Name << " " << static_cast<int>(c.Mode);
    EXPECT_FALSE(held) << c.Name;
    if (failure) {
      EXPECT_FALSE(failure.HostPath.empty()) << c.Name;
    }
  }
  EXPECT_EQ(ReadFileBytes(tree.Join("STORE.DAT")), "twelve bytes");
  EXPECT_FALSE(tools::FileExists(tree.Join("NONE.DAT")));
  EXPECT_FALSE(tools::FileExists(tree.Join("NONE.BBS")));
  // No lock stays: an update handle can be taken at once.
  DosFile update;
  EXPECT_EQ(OpenDosFile(tree.Join("STORE.DAT"), ShareMode::ReadWriteDenyWrite, &update).Number,
            kNoFailure);
}

TEST(DosFileTest, FailureNumbersOfMissingThings) {
  TempTree tree;
  WriteFileBytes(tree.Join("FILE"), "x");
  tools::MakeDirectories(tree.Join("DIR"));
  DosFile file;
  EXPECT_EQ(OpenDosFile(tree.Join("NONE.DAT"), ShareMode::ReadDenyNone, &file).Number,
            kFileNotFound);
  EXPECT_EQ(OpenDosFile(tree.Join("NODIR/NONE.DAT"), ShareMode::ReadDenyNone, &file).Number,
            kPathNotFound);
  EXPECT_EQ(OpenDosFile(tree.Join("FILE/NONE.DAT"), ShareMode::ReadDenyNone, &file).Number,
            kPathNotFound);
  EXPECT_EQ(OpenDosFile(tree.Join("DIR"), ShareMode::ReadDenyNone, &file).Number, kPathFileAccess);
  EXPECT_EQ(OpenDosFile(tree.Join("NODIR/NEW.BBS"), ShareMode::CreateDenyWrite, &file).Number,
            kPathNotFound);
  EXPECT_EQ(DeleteDosFile(tree.Join("NONE.DAT")).Number, kFileNotFound);
}

TEST(DosFileTest, EachFailureNamesItsOwnFileAndReason) {
  TempTree tree;
  WriteFileBytes(tree.Join("SHORT.DAT"), "abc");
  DosFile shortFile;
  ASSERT_FALSE(OpenDosFile(tree.Join("SHORT.DAT"), ShareMode::ReadDenyNone, &shortFile));
  // A failed open in between does not become the failure of the open file.
  DosFile missing;
  const FileFailure open = OpenDosFile(tree.Join("NONE.DAT"), ShareMode::ReadDenyNone, &missing);
  EXPECT_EQ(open.Number, kFileNotFound);
  EXPECT_EQ(open.HostPath, HostPathForPeople(tree.Join("NONE.DAT")));
  EXPECT_FALSE(open.Reason.empty()) << "the host's own words";

  uint8_t bytes[8];
  const FileFailure read = ReadExactAt(shortFile, 0, bytes);
  EXPECT_EQ(read.Number, kInputPastEnd);
  EXPECT_EQ(read.HostPath, HostPathForPeople(tree.Join("SHORT.DAT")));
  EXPECT_EQ(read.Reason, FailureMeaning(kInputPastEnd));
  const FileFailure before = ReadExactAt(shortFile, -1, bytes);
  EXPECT_EQ(before.Number, kBadRecordNumber);
  EXPECT_EQ(before.HostPath, read.HostPath);

  // Lines are read through a handle of their own, never one read by position.
  std::string line;
  DosFile lines;
  ASSERT_FALSE(OpenDosFile(tree.Join("SHORT.DAT"), ShareMode::ReadDenyNone, &lines));
  ASSERT_FALSE(ReadTextLine(lines, &line));
  const FileFailure past = ReadTextLine(lines, &line);
  EXPECT_EQ(past.Number, kInputPastEnd);
  EXPECT_EQ(past.HostPath, read.HostPath);

  const FileFailure deleted = DeleteDosFile(tree.Join("NONE.DAT"));
  EXPECT_EQ(deleted.Number, kFileNotFound);
  EXPECT_EQ(deleted.HostPath, open.HostPath);
}

// Lines as a failure shows them: a long one by its start and its length.
std::string Shown(const std::vector<std::string>& lines) {
  std::string shown;
  for (const std::string& line : lines) {
    shown += line.size() <= 20
                 ? "\"" + line + "\" "
                 : "\"" + line.substr(0, 8) + "...\"(" + std::to_string(line.size()) + ") ";
  }
  return shown;
}

TEST(DosFileTest, TextLinesEndAtAnyLineEndAndAtCtrlZ) {
  struct Case {
    std::string Bytes;
    std::vector<std::string> Lines;
  };
  const Case cases[] = {
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo", {"one", "two"}},
      {"one\rtwo\r\n\r\nfour", {"one", "two", "", "four"}},
      {"one\r\ntwo\r\n\x1a"
       "garbage\r\n",
       {"one", "two"}},
      {"\x1a", {}},
      {"", {}},
      {"\r\n", {""}},
      // A line is kept to its first 4,096 bytes; the rest of it is read past,
      // also where a line end falls across the pieces the text is read in.
      {std::string(5000, 'x') + "\r\nnext", {std::string(4096, 'x'), "next"}},
      {std::string(4096, 'y') + "\n", {std::string(4096, 'y')}},
      {std::string(4097, 'y'), {std::string(4096, 'y')}},
      {std::string(65535, 'a') + "\r\nb", {std::string(4096, 'a'), "b"}},
      {std::string(65536, 'a') + "\r\nb", {std::string(4096, 'a'), "b"}},
      {"c\r" + std::string(131070, 'a') + "\rb", {"c", std::string(4096, 'a'), "b"}},
      {std::string(100000, 'z') + "\x1a\r\nafter", {std::string(4096, 'z')}},
  };
  TempTree tree;
  for (const Case& c : cases) {
    std::string path = tree.Join("TEXT");
    WriteFileBytes(path, c.Bytes);
    DosFile file;
    ASSERT_EQ(OpenDosFile(path, ShareMode::ReadDenyNone, &file).Number, kNoFailure);
    std::vector<std::string> lines;
    while (!AtTextEnd(file)) {
      std::string line;
      ASSERT_EQ(ReadTextLine(file, &line).Number, kNoFailure);
      lines.push_back(line);
    }
    EXPECT_TRUE(lines == c.Lines) << Shown(lines) << "instead of " << Shown(c.Lines) << "from "
                                  << testing::PrintToString(c.Bytes.substr(0, 20));
    std::string line;
    EXPECT_EQ(ReadTextLine(file, &line).Number, kInputPastEnd);
  }
}

TEST(DosFileTest, CloseAllFilesClosesEveryOpenHandle) {
  TempTree tree;
  WriteFileBytes(tree.Join("A"), "a");
  DosFile a;
  DosFile b;
  ASSERT_EQ(OpenDosFile(tree.Join("A"), ShareMode::ReadWriteDenyWrite, &a).Number, kNoFailure);
  ASSERT_EQ(OpenDosFile(tree.Join("B"), ShareMode::CreateDenyWrite, &b).Number, kNoFailure);
  CloseAllFiles();
  EXPECT_FALSE(a.IsOpen());
  EXPECT_FALSE(b.IsOpen());
  EXPECT_EQ(TryOpen(tree.Join("A"), ShareMode::ReadWriteDenyWrite), kNoFailure);
}

}  // namespace
}  // namespace visitlog

namespace visitlog {
namespace {

TEST(DosFileTest, QueuedBytesAreWrittenInOrderAndByCloseAllFiles) {
  tools::TempTree tree;
  std::string path = tree.Join("LIST.BBS");
  DosFile file;
  ASSERT_EQ(OpenDosFile(path, ShareMode::CreateDenyWrite, &file).Number, kNoFailure);
  file.Queue.Append("line 1\r\n");
  file.Queue.Append("line 2\r\n");
  EXPECT_EQ(tools::ReadFileBytes(path), "") << "queued bytes wait for WriteQueued";
  ASSERT_EQ(WriteQueued(file).Number, kNoFailure);
  EXPECT_EQ(tools::ReadFileBytes(path), "line 1\r\nline 2\r\n");
  file.Queue.Append("line 3\r\n");
  // A report or an abort ends the run through CloseAllFiles: the file keeps
  // every line the program wrote.
  CloseAllFiles();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(tools::ReadFileBytes(path), "line 1\r\nline 2\r\nline 3\r\n");
}

// Block writes take only the queued bytes up to a block boundary of the
// file; the rest waits, and the file is the same bytes in the end. A queue
// that grows past its room keeps every byte (lines built in place too).
TEST(DosFileTest, BlockWritesStopAtBlockBoundariesOfTheFile) {
  tools::TempTree tree;
  std::string path = tree.Join("LIST.BBS");
  DosFile file;
  ASSERT_EQ(OpenDosFile(path, ShareMode::CreateDenyWrite, &file).Number, kNoFailure);
  std::string expected;
  auto queue = [&](const std::string& bytes) {
    file.Queue.Append(bytes);
    expected += bytes;
  };
  queue("0123456");  // 7 bytes: no whole block of 16, one of 4
  ASSERT_EQ(WriteQueuedBlocks(file, 16).Number, kNoFailure);
  EXPECT_EQ(tools::ReadFileBytes(path), "") << "no whole block";
  ASSERT_EQ(WriteQueuedBlocks(file, 4).Number, kNoFailure);
  EXPECT_EQ(tools::ReadFileBytes(path), "0123");
  EXPECT_EQ(file.Queue.Size(), 3u);
  // Built in place: room for more than is kept.
  char* room = file.Queue.Room(100);
  std::memcpy(room, "789abcdefghij", 13);
  file.Queue.Keep(13);
  expected += "789abcdefghij";
  ASSERT_EQ(WriteQueuedBlocks(file, 8).Number, kNoFailure);  // up to offset 16 of 20
  EXPECT_EQ(tools::ReadFileBytes(path), expected.substr(0, 16));
  EXPECT_EQ(file.Queue.Size(), expected.size() - 16);
  std::string many(100000, 'x');
  queue(many);
  ASSERT_EQ(WriteQueued(file).Number, kNoFailure);
  EXPECT_EQ(tools::ReadFileBytes(path), expected);
  EXPECT_EQ(file.Queue.Size(), 0u);
}

}  // namespace
}  // namespace visitlog
