#include "store/day_archive.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "base/error_handling.h"
#include "base/guarded_file.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/failure.h"
#include "store/store_format.h"

namespace visitlog {

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

std::string WithoutEndSeparators(std::string text) {
  while (text.size() > 1 && IsSeparator(text.back())) text.pop_back();
  return text;
}

// The directory part of a DOS path, its separator (or drive's colon)
// included: "" for a bare name, which lies in the current directory.
std::string DirectoryOf(std::string_view path) {
  const size_t end = path.find_last_of("\\/:");
  return end == std::string_view::npos ? std::string() : std::string(path.substr(0, end + 1));
}

std::string_view RecordAt(std::span<const uint8_t> records, size_t k) {
  return {reinterpret_cast<const char*>(records.data()) + k * kCallerRecordSize, kCallerRecordSize};
}

// The archive's count as a store's header gives it: a header of the day
// counts its records as far as the file holds them (the whole records when
// it counts more or fewer than none); any other header (a damaged one, or a
// file that was put there) counts the whole records there.
int64_t ArchivedCount(const HeaderBytes& bytes, size_t got, int64_t length, int32_t dayKey) {
  const int64_t room = length < static_cast<int64_t>(kStoreHeaderSize)
                           ? 0
                           : (length - static_cast<int64_t>(kStoreHeaderSize)) /
                                 static_cast<int64_t>(kCallerRecordSize);
  const StoreHeader header = DecodeStoreHeader(bytes);
  if (got == bytes.size() && header.Version == kStoreVersion && header.DayKey == dayKey &&
      header.RecordCount >= 0 && header.RecordCount <= room) {
    return header.RecordCount;
  }
  return room;
}

// Opens the day's archive in `mode` under the archive's handlers. False when
// it is not there (only a mode that does not create it may find that).
bool OpenArchive(const std::string& path, const std::string& name, ShareMode mode, DosFile* file) {
  return !GuardedOrPathChange<Handler::DayArchiveOpen>(
      location::kArchiveOpen, name, [&] { return OpenDosFile(path, mode, file); });
}

// Reads the archive's counted records; *header is true when its header is
// the day's and counts them.
std::vector<uint8_t> ReadArchived(DosFile& file, const std::string& name, int32_t dayKey,
                                  int location, bool* headerWhole) {
  HeaderBytes bytes{};
  size_t got = 0;
  int64_t length = 0;
  Guarded<Handler::DayArchiveError>(location, name, [&] {
    bytes.fill(0);
    if (FileFailure failure = ReadAt(file, 0, bytes, &got)) return failure;
    return FileLength(file, &length);
  });
  const int64_t count = ArchivedCount(bytes, got, length, dayKey);
  const StoreHeader header = DecodeStoreHeader(bytes);
  *headerWhole = got == bytes.size() && header.Version == kStoreVersion &&
                 header.DayKey == dayKey && header.RecordCount == count;
  std::vector<uint8_t> records(static_cast<size_t>(count) * kCallerRecordSize);
  if (count > 0) {
    Guarded<Handler::DayArchiveError>(
        location, name, [&] { return ReadExactAt(file, CallerRecordOffset(0), records); });
  }
  return records;
}

}  // namespace

DayArchive ArchiveFor(const char* setting, std::string_view storePath) {
  DayArchive archive;
  if (setting != nullptr && *setting != '\0') {
    std::string value(setting);
    std::string lower;
    for (char c : value) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower == kArchiveOff) return archive;
    archive.Off = false;
    archive.Directory = WithoutEndSeparators(value);
    return archive;
  }
  archive.Off = false;
  archive.Directory = DirectoryOf(storePath) + kArchiveDirectoryName;
  return archive;
}

bool IsKeptDay(int32_t dayKey) {
  return dayKey >= 0 && dayKey <= 999999;
}

std::string ArchiveFileName(int32_t dayKey) {
  char name[16];
  std::snprintf(name, sizeof name, "VL%06d.DAT", static_cast<int>(dayKey));
  return name;
}

std::string ArchivePath(const DayArchive& archive, int32_t dayKey) {
  std::string path = archive.Directory;
  if (!path.empty() && !IsSeparator(path.back()) && path.back() != ':') path += '\\';
  return path + ArchiveFileName(dayKey);
}

std::vector<uint8_t> RecordsToAdd(std::span<const uint8_t> held, std::span<const uint8_t> records) {
  std::unordered_set<std::string_view> seen;
  const size_t heldCount = held.size() / kCallerRecordSize;
  const size_t count = records.size() / kCallerRecordSize;
  seen.reserve(heldCount + count);
  for (size_t k = 0; k < heldCount; ++k) seen.insert(RecordAt(held, k));
  std::vector<uint8_t> added;
  for (size_t k = 0; k < count; ++k) {
    const std::string_view record = RecordAt(records, k);
    if (seen.insert(record).second) {
      added.insert(added.end(), record.begin(), record.end());
    }
  }
  return added;
}

DayKept KeepDay(const DayArchive& archive, int32_t dayKey, std::span<const uint8_t> records) {
  const std::string name = ArchiveFileName(dayKey);
  const std::string path = ArchivePath(archive, dayKey);
  DayKept kept;
  kept.DayKey = dayKey;
  kept.Calls = static_cast<int64_t>(records.size() / kCallerRecordSize);

  if (FileFailure failure = MakeDosDirectory(archive.Directory)) {
    ReportErrorLine(location::kArchiveDirectory, failure, name);
  }
  ResetRetryCounter();
  DosFile file;
  if (!OpenArchive(path, name, ShareMode::ReadWriteDenyWrite, &file)) {
    // The open makes the file: its directory went away since it was made.
    ReportErrorLine(location::kArchiveOpen, FailureOf(kPathNotFound), name);
  }
  kept.HostPath = HostPathForPeople(file.HostPath);
  bool headerWhole = false;
  const std::vector<uint8_t> held =
      ReadArchived(file, name, dayKey, location::kArchiveRead, &headerWhole);
  const int64_t heldCount = static_cast<int64_t>(held.size() / kCallerRecordSize);
  const std::vector<uint8_t> added = RecordsToAdd(held, records);
  kept.Added = static_cast<int64_t>(added.size() / kCallerRecordSize);
  kept.Total = heldCount + kept.Added;
  if (kept.Total > INT32_MAX) {
    ReportErrorLine(location::kArchiveRecordWrite, FailureOn(file, kDiskFull), name);
  }
  auto writeHeader = [&](int64_t count) {
    StoreHeader header;
    header.Version = kStoreVersion;
    header.DayKey = dayKey;
    header.RecordCount = static_cast<int32_t>(count);
    const HeaderBytes bytes = EncodeStoreHeader(header);
    Guarded<Handler::DayArchiveError>(location::kArchiveHeaderWrite, name, [&] {
      if (FileFailure failure = WriteAt(file, 0, bytes)) return failure;
      return FlushDosFile(file);
    });
  };
  // A new or damaged archive gets the day's header with the count of what
  // it holds first, so that it counts whole records of the day at every
  // moment. Then the new records, on the disk, and only then the count that
  // names them: an archive cut short by a full disk or a kill still counts
  // only whole records of the day.
  if (!headerWhole) writeHeader(heldCount);
  if (!added.empty()) {
    Guarded<Handler::DayArchiveError>(location::kArchiveRecordWrite, name, [&] {
      if (FileFailure failure = WriteAt(file, CallerRecordOffset(heldCount), added)) return failure;
      return FlushDosFile(file);
    });
    writeHeader(kept.Total);
  }
  Guarded<Handler::DayArchiveError>(location::kArchiveClose, name,
                                    [&] { return CloseDosFile(&file); });
  return kept;
}

bool ReadArchivedDay(const DayArchive& archive, int32_t dayKey, std::vector<uint8_t>* records,
                     std::string* hostPath) {
  records->clear();
  if (archive.Off || !IsKeptDay(dayKey)) return false;
  const std::string name = ArchiveFileName(dayKey);
  ResetRetryCounter();
  DosFile file;
  if (!OpenArchive(ArchivePath(archive, dayKey), name, ShareMode::ReadDenyWrite, &file)) {
    return false;
  }
  *hostPath = HostPathForPeople(file.HostPath);
  bool headerWhole = false;
  *records = ReadArchived(file, name, dayKey, location::kArchiveTakeBack, &headerWhole);
  Guarded<Handler::DayArchiveError>(location::kArchiveClose, name,
                                    [&] { return CloseDosFile(&file); });
  return true;
}

bool RemoveArchivedDay(const DayArchive& archive, int32_t dayKey) {
  return !DeleteDosFile(ArchivePath(archive, dayKey));
}

bool IsLaterDay(int32_t later, int32_t earlier) {
  const int32_t laterYear = later / 10000;
  const int32_t earlierYear = earlier / 10000;
  int32_t years = (laterYear - earlierYear) % 100;
  if (years < -50) years += 100;
  if (years >= 50) years -= 100;
  if (years != 0) return years > 0;
  return later % 10000 > earlier % 10000;
}

}  // namespace visitlog
