#include "platform/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/dos_path.h"
#include "platform/failure.h"

namespace visitlog {

namespace {

constexpr char kCtrlZ = 26;

std::vector<DosFile*>& OpenFiles() {
  static std::vector<DosFile*> files;
  return files;
}

int LastFailure() {
  return FailureFromErrno(errno);
}

// Takes the share lock for `mode` on fd, without waiting.
int TakeShareLock(int fd, ShareMode mode) {
  if (mode == ShareMode::ReadDenyNone) return kNoFailure;
  struct flock lock {};
  lock.l_type = (mode == ShareMode::ReadDenyWrite) ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kShareLockOffset;
  lock.l_len = 1;
  if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return kNoFailure;
  if (errno == EAGAIN || errno == EACCES) return kPermissionDenied;
  return LastFailure();
}

int OpenFlags(ShareMode mode) {
  switch (mode) {
    case ShareMode::ReadDenyNone:
    case ShareMode::ReadDenyWrite:
      return O_RDONLY;
    case ShareMode::ReadWriteDenyWrite:
      return O_RDWR | O_CREAT;
    case ShareMode::CreateDenyWrite:
      // Not O_TRUNC: the file is emptied only once the lock is ours, so a
      // refused open never destroys what another node is writing.
      return O_WRONLY | O_CREAT;
  }
  return O_RDONLY;
}

}  // namespace

DosFile::~DosFile() {
  CloseDosFile(this);
}

int OpenDosFile(std::string_view dosPath, ShareMode mode, DosFile* file) {
  CloseDosFile(file);
  std::string hostPath;
  if (int failure = ResolveDosPath(dosPath, &hostPath)) return failure;
  int fd = open(hostPath.c_str(), OpenFlags(mode) | O_CLOEXEC, 0666);
  if (fd < 0) return LastFailure();
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    close(fd);
    return kPathFileAccess;
  }
  if (int failure = TakeShareLock(fd, mode)) {
    close(fd);
    return failure;
  }
  if (mode == ShareMode::CreateDenyWrite && ftruncate(fd, 0) != 0) {
    int failure = LastFailure();
    close(fd);
    return failure;
  }
  file->Fd = fd;
  file->HostPath = hostPath;
  file->TextBuffer.clear();
  file->TextPosition = 0;
  file->TextSourceDone = false;
  file->Queued.clear();
  file->QueuedAt = 0;
  OpenFiles().push_back(file);
  return kNoFailure;
}

int CloseDosFile(DosFile* file) {
  if (!file->IsOpen()) return kNoFailure;
  auto& files = OpenFiles();
  files.erase(std::remove(files.begin(), files.end(), file), files.end());
  int fd = file->Fd;
  file->Fd = -1;
  // Closing the description releases its share lock.
  if (close(fd) != 0 && errno != EINTR) return LastFailure();
  return kNoFailure;
}

void CloseAllFiles() {
  std::vector<DosFile*> files = OpenFiles();
  for (DosFile* file : files) {
    WriteQueued(*file);  // the run is ending: a failure here has nobody to tell
    CloseDosFile(file);
  }
}

void QueueWrite(DosFile& file, std::string_view bytes) {
  file.Queued.append(bytes);
}

int WriteQueued(DosFile& file) {
  if (file.Queued.empty()) return kNoFailure;
  auto bytes = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(file.Queued.data()),
                                        file.Queued.size());
  if (int failure = WriteAt(file, file.QueuedAt, bytes)) return failure;
  file.QueuedAt += static_cast<int64_t>(file.Queued.size());
  file.Queued.clear();
  return kNoFailure;
}

int ReadAt(DosFile& file, int64_t offset, std::span<uint8_t> out, size_t* got) {
  *got = 0;
  if (offset < 0) return kBadRecordNumber;
  while (*got < out.size()) {
    ssize_t n = pread(file.Fd, out.data() + *got, out.size() - *got,
                      static_cast<off_t>(offset + static_cast<int64_t>(*got)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastFailure();
    }
    if (n == 0) break;
    *got += static_cast<size_t>(n);
  }
  return kNoFailure;
}

int ReadExactAt(DosFile& file, int64_t offset, std::span<uint8_t> out) {
  size_t got = 0;
  if (int failure = ReadAt(file, offset, out, &got)) return failure;
  return got == out.size() ? kNoFailure : kInputPastEnd;
}

int WriteAt(DosFile& file, int64_t offset, std::span<const uint8_t> data) {
  if (offset < 0) return kBadRecordNumber;
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = pwrite(file.Fd, data.data() + done, data.size() - done,
                       static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastFailure();
    }
    done += static_cast<size_t>(n);
  }
  return kNoFailure;
}

int FileLength(DosFile& file, int64_t* length) {
  struct stat info {};
  if (fstat(file.Fd, &info) != 0) return LastFailure();
  *length = static_cast<int64_t>(info.st_size);
  return kNoFailure;
}

int DeleteDosFile(std::string_view dosPath) {
  std::string hostPath;
  if (int failure = ResolveDosPath(dosPath, &hostPath)) return failure;
  if (unlink(hostPath.c_str()) != 0) return LastFailure();
  return kNoFailure;
}

namespace {

// Makes sure at least one unread byte is buffered, unless the text has ended.
int FillText(DosFile& file) {
  if (file.TextPosition < file.TextBuffer.size() || file.TextSourceDone) return kNoFailure;
  file.TextBuffer.clear();
  file.TextPosition = 0;
  char chunk[4096];
  while (true) {
    ssize_t n = read(file.Fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastFailure();
    }
    if (n == 0) {
      file.TextSourceDone = true;
      return kNoFailure;
    }
    std::string_view bytes(chunk, static_cast<size_t>(n));
    size_t ctrlZ = bytes.find(kCtrlZ);
    if (ctrlZ != std::string_view::npos) {
      bytes = bytes.substr(0, ctrlZ);
      file.TextSourceDone = true;
    }
    file.TextBuffer.assign(bytes);
    if (!file.TextBuffer.empty() || file.TextSourceDone) return kNoFailure;
  }
}

}  // namespace

bool AtTextEnd(DosFile& file) {
  if (FillText(file) != kNoFailure) return false;  // let the read report it
  return file.TextPosition >= file.TextBuffer.size() && file.TextSourceDone;
}

int ReadTextLine(DosFile& file, std::string* line) {
  line->clear();
  if (int failure = FillText(file)) return failure;
  if (file.TextPosition >= file.TextBuffer.size()) return kInputPastEnd;
  while (true) {
    if (int failure = FillText(file)) return failure;
    if (file.TextPosition >= file.TextBuffer.size()) return kNoFailure;  // last line, no end mark
    char c = file.TextBuffer[file.TextPosition++];
    if (c == '\n') return kNoFailure;
    if (c == '\r') {
      if (int failure = FillText(file)) return failure;
      if (file.TextPosition < file.TextBuffer.size() &&
          file.TextBuffer[file.TextPosition] == '\n') {
        ++file.TextPosition;
      }
      return kNoFailure;
    }
    line->push_back(c);
  }
}

}  // namespace visitlog
