// The host-neutral half of DosFile: the run's table of open files, the write
// queue and text-line reading. The host's half (dos_file_host.h) is
// dos_file_posix.cc or dos_file_win32.cc.
#include "platform/dos_file.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos_file_host.h"
#include "platform/dos_path.h"
#include "platform/failure.h"

namespace visitlog {

namespace {

constexpr char kCtrlZ = 26;

std::vector<DosFile*>& OpenFiles() {
  static std::vector<DosFile*> files;
  return files;
}

// A failure of an operation on the file at hostPath gets that path, in
// people's form; a success is left as it is and builds no text. Each
// operation keeps one failure value and returns it, so that the value is
// built in the caller's place, not moved there.
void PlaceFailure(const std::string& hostPath, FileFailure* failure) {
  if (*failure) failure->HostPath = HostPathForPeople(hostPath);
}

// A device's name (CON.BBS) is refused before any open: opening a device
// would be its use (a port reset, a printer fed), and one host would write
// where another refuses.
FileFailure DeviceRefused(std::string_view dosPath, const std::string& hostPath) {
  if (!NamesDosDevice(dosPath)) return {};
  FileFailure failure = FailureOf(kPathFileAccess);
  failure.Reason = "a device's name on DOS and Windows, not a file's";
  PlaceFailure(hostPath, &failure);
  return failure;
}

}  // namespace

DosFile::~DosFile() {
  CloseDosFile(this);
}

FileFailure OpenDosFile(std::string_view dosPath, ShareMode mode, DosFile* file) {
  CloseDosFile(file);
  std::string hostPath;
  if (FileFailure failure = ResolveDosPath(dosPath, &hostPath)) return failure;
  if (FileFailure failure = DeviceRefused(dosPath, hostPath)) return failure;
  int fd = -1;
  if (FileFailure failure = OpenHostFile(hostPath, mode, &fd)) {
    PlaceFailure(hostPath, &failure);
    return failure;
  }
  file->Fd = fd;
  file->HostPath = std::move(hostPath);
  file->TextBuffer.clear();
  file->TextPosition = 0;
  file->TextSourceDone = false;
  file->Queue.Reset();
  OpenFiles().push_back(file);
  return {};
}

FileFailure CloseDosFile(DosFile* file) {
  if (!file->IsOpen()) return {};
  auto& files = OpenFiles();
  files.erase(std::remove(files.begin(), files.end(), file), files.end());
  int fd = file->Fd;
  file->Fd = -1;
  FileFailure failure = CloseHostFile(fd);
  PlaceFailure(file->HostPath, &failure);
  return failure;
}

void CloseAllFiles() {
  std::vector<DosFile*> files = OpenFiles();
  for (DosFile* file : files) {
    WriteQueued(*file);  // the run is ending: a failure here has nobody to tell
    CloseDosFile(file);
  }
}

FileFailure WriteQueued(DosFile& file) {
  WriteQueue& queue = file.Queue;
  if (queue.Size() == 0) return {};
  if (FileFailure failure = WriteAt(file, queue.Offset(), queue.Front(queue.Size()))) {
    return failure;
  }
  queue.Written(queue.Size());
  return {};
}

// Writes of whole aligned blocks cost the system markedly less than writes
// that begin and end inside pages.
FileFailure WriteQueuedBlocks(DosFile& file, size_t block) {
  WriteQueue& queue = file.Queue;
  const auto start = static_cast<uint64_t>(queue.Offset());
  const uint64_t end = start + queue.Size();
  const uint64_t blockEnd = end - end % block;
  if (blockEnd <= start) return {};
  const auto whole = static_cast<size_t>(blockEnd - start);
  if (FileFailure failure = WriteAt(file, queue.Offset(), queue.Front(whole))) return failure;
  queue.Written(whole);
  return {};
}

FileFailure ReadAt(DosFile& file, int64_t offset, std::span<uint8_t> out, size_t* got) {
  *got = 0;
  FileFailure failure = offset < 0 ? FailureOf(kBadRecordNumber)
                                   : ReadHostAt(file.Fd, offset, out.data(), out.size(), got);
  PlaceFailure(file.HostPath, &failure);
  return failure;
}

FileFailure WriteAt(DosFile& file, int64_t offset, std::span<const uint8_t> data) {
  FileFailure failure = offset < 0 ? FailureOf(kBadRecordNumber)
                                   : WriteHostAt(file.Fd, offset, data.data(), data.size());
  PlaceFailure(file.HostPath, &failure);
  return failure;
}

FileFailure FileLength(DosFile& file, int64_t* length) {
  FileFailure failure = HostFileLength(file.Fd, length);
  PlaceFailure(file.HostPath, &failure);
  return failure;
}

FileFailure ReadExactAt(DosFile& file, int64_t offset, std::span<uint8_t> out) {
  size_t got = 0;
  FileFailure failure = ReadAt(file, offset, out, &got);
  if (!failure && got != out.size()) failure = FailureOn(file, kInputPastEnd);
  return failure;
}

FileFailure FlushDosFile(DosFile& file) {
  FileFailure failure = FlushHostFile(file.Fd);
  PlaceFailure(file.HostPath, &failure);
  return failure;
}

FileFailure MakeDosDirectory(std::string_view dosPath) {
  std::string hostPath;
  if (FileFailure failure = ResolveDosPath(dosPath, &hostPath)) return failure;
  FileFailure failure = MakeHostDirectory(hostPath);
  PlaceFailure(hostPath, &failure);
  return failure;
}

FileFailure DeleteDosFile(std::string_view dosPath) {
  std::string hostPath;
  if (FileFailure failure = ResolveDosPath(dosPath, &hostPath)) return failure;
  FileFailure failure = DeleteHostFile(hostPath);
  PlaceFailure(hostPath, &failure);
  return failure;
}

FileFailure ProbeDosFile(std::string_view dosPath, ShareMode mode, bool* held) {
  *held = false;
  std::string hostPath;
  if (FileFailure failure = ResolveDosPath(dosPath, &hostPath)) return failure;
  if (FileFailure failure = DeviceRefused(dosPath, hostPath)) return failure;
  FileFailure failure = ProbeHostFile(hostPath, mode, held);
  PlaceFailure(hostPath, &failure);
  return failure;
}

namespace {
bool lookingOnly = false;
}  // namespace

void LookWithoutBreaking(bool on) {
  lookingOnly = on;
}
bool LookingOnly() {
  return lookingOnly;
}

FileFailure ProbeDeleteDosFile(std::string_view dosPath) {
  std::string hostPath;
  if (FileFailure failure = ResolveDosPath(dosPath, &hostPath)) return failure;
  FileFailure failure = ProbeHostDelete(hostPath);
  PlaceFailure(hostPath, &failure);
  return failure;
}

FileFailure FailureOn(const DosFile& file, int number) {
  FileFailure failure = FailureOf(number);
  PlaceFailure(file.HostPath, &failure);
  return failure;
}

namespace {

// Text is read ahead in pieces of this size: large enough that a long file is
// read in few calls, small enough to stay a fixed, modest amount of memory.
constexpr size_t kTextChunk = size_t{64} * 1024;

bool TextUsedUp(const DosFile& file) {
  return file.TextPosition >= file.TextBuffer.size();
}

// Makes sure at least one unread byte is buffered, unless the text has ended.
FileFailure FillText(DosFile& file) {
  if (file.TextPosition < file.TextBuffer.size() || file.TextSourceDone) return {};
  file.TextPosition = 0;
  while (true) {
    // The buffer keeps its capacity, so it is allocated once per file.
    file.TextBuffer.resize(kTextChunk);
    size_t n = 0;
    FileFailure failure = ReadNextHostBytes(file.Fd, file.TextBuffer.data(), kTextChunk, &n);
    file.TextBuffer.resize(failure ? 0 : n);
    if (failure) {
      PlaceFailure(file.HostPath, &failure);
      return failure;
    }
    if (n == 0) {
      file.TextSourceDone = true;
      return {};
    }
    const size_t ctrlZ = file.TextBuffer.find(kCtrlZ);
    if (ctrlZ != std::string::npos) {
      file.TextBuffer.resize(ctrlZ);
      file.TextSourceDone = true;
    }
    if (!file.TextBuffer.empty() || file.TextSourceDone) return {};
  }
}

// The length of the buffered text before its first CR or LF, or all of it.
// Searched in windows that grow, so that a short line costs a short search
// and a long one goes at memchr's pace.
size_t ToLineEnd(std::string_view text) {
  size_t from = 0;
  size_t window = 64;
  while (from < text.size()) {
    const size_t size = std::min(window, text.size() - from);
    const char* start = text.data() + from;
    const auto* lf = static_cast<const char*>(std::memchr(start, '\n', size));
    const size_t beforeLf = lf == nullptr ? size : static_cast<size_t>(lf - start);
    const auto* cr = static_cast<const char*>(std::memchr(start, '\r', beforeLf));
    if (cr != nullptr) return from + static_cast<size_t>(cr - start);
    if (lf != nullptr) return from + beforeLf;
    from += size;
    window *= 2;
  }
  return text.size();
}

}  // namespace

bool AtTextEnd(DosFile& file) {
  if (TextUsedUp(file) && FillText(file)) return false;  // let the read report it
  return file.TextPosition >= file.TextBuffer.size() && file.TextSourceDone;
}

FileFailure ReadTextLine(DosFile& file, std::string* line) {
  line->clear();
  // The buffer is filled again only once it is used up.
  if (TextUsedUp(file)) {
    if (FileFailure failure = FillText(file)) return failure;
    if (TextUsedUp(file)) return FailureOn(file, kInputPastEnd);
  }
  while (true) {
    if (TextUsedUp(file)) {
      if (FileFailure failure = FillText(file)) return failure;
      if (TextUsedUp(file)) return {};  // last line, no end mark
    }
    const std::string_view rest = std::string_view(file.TextBuffer).substr(file.TextPosition);
    const size_t length = ToLineEnd(rest);
    // Past the limit the line's bytes are read over, not kept.
    line->append(rest.substr(0, std::min(length, kTextLineLimit - line->size())));
    file.TextPosition += length;
    if (length == rest.size()) continue;
    const char end = file.TextBuffer[file.TextPosition++];
    if (end == '\r') {
      if (TextUsedUp(file)) {
        if (FileFailure failure = FillText(file)) return failure;
      }
      if (!TextUsedUp(file) && file.TextBuffer[file.TextPosition] == '\n') ++file.TextPosition;
    }
    return {};
  }
}

}  // namespace visitlog
