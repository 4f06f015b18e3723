#include "store/day_archive.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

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

// Short runs of new records are written in blocks of about this size.
constexpr size_t kWriteBlockSize = size_t{64} * 1024;

// A record's place in the union: the archive's records first, then the
// store's. Slot 0 of the table is empty, so a slot holds the place plus 1.
template <typename Slot>
class RecordTable {
 public:
  RecordTable(std::span<const uint8_t> held, std::span<const uint8_t> records, size_t places)
      : held_(held), records_(records), heldCount_(held.size() / kCallerRecordSize) {
    size_t size = 16;
    while (size < places * 2) size *= 2;
    slots_.assign(size, 0);
  }

  // Puts the record at `place` in the table; false when a record of the
  // same 77 bytes is there already.
  bool Insert(size_t place) {
    const std::string_view record = At(place);
    const size_t mask = slots_.size() - 1;
    size_t slot = std::hash<std::string_view>()(record) & mask;
    while (slots_[slot] != 0) {
      const std::string_view there = At(static_cast<size_t>(slots_[slot] - 1));
      if (std::memcmp(there.data(), record.data(), kCallerRecordSize) == 0) return false;
      slot = (slot + 1) & mask;
    }
    slots_[slot] = static_cast<Slot>(place + 1);
    return true;
  }

 private:
  std::string_view At(size_t place) const {
    return place < heldCount_ ? RecordAt(held_, place) : RecordAt(records_, place - heldCount_);
  }

  std::span<const uint8_t> held_;
  std::span<const uint8_t> records_;
  size_t heldCount_;
  std::vector<Slot> slots_;
};

template <typename Slot>
std::vector<RecordRun> NewRecords(std::span<const uint8_t> held, size_t heldCount,
                                  std::span<const uint8_t> records, size_t count) {
  RecordTable<Slot> table(held, records, heldCount + count);
  for (size_t k = 0; k < heldCount; ++k) table.Insert(k);
  std::vector<RecordRun> runs;
  for (size_t k = 0; k < count; ++k) {
    if (!table.Insert(heldCount + k)) continue;
    if (!runs.empty() && runs.back().First + runs.back().Count == k) {
      ++runs.back().Count;
    } else {
      runs.push_back({k, 1});
    }
  }
  return runs;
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

std::vector<RecordRun> RecordsToAdd(std::span<const uint8_t> held,
                                    std::span<const uint8_t> records) {
  const size_t heldCount = held.size() / kCallerRecordSize;
  const size_t count = records.size() / kCallerRecordSize;
  if (heldCount + count < UINT32_MAX) {
    return NewRecords<uint32_t>(held, heldCount, records, count);
  }
  return NewRecords<uint64_t>(held, heldCount, records, count);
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
  const std::vector<RecordRun> added = RecordsToAdd(held, records);
  kept.Added = 0;
  for (const RecordRun& run : added) kept.Added += static_cast<int64_t>(run.Count);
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
      // A long run straight from the store's records; short ones gathered
      // in a block first, so that scattered records take few writes.
      int64_t at = heldCount;
      std::vector<uint8_t> block;
      auto writeBlock = [&]() -> FileFailure {
        if (block.empty()) return {};
        FileFailure failure = WriteAt(file, CallerRecordOffset(at), block);
        at += static_cast<int64_t>(block.size() / kCallerRecordSize);
        block.clear();
        return failure;
      };
      for (const RecordRun& run : added) {
        const std::span<const uint8_t> bytes =
            records.subspan(run.First * kCallerRecordSize, run.Count * kCallerRecordSize);
        if (block.size() + bytes.size() > kWriteBlockSize) {
          if (FileFailure failure = writeBlock()) return failure;
        }
        if (bytes.size() >= kWriteBlockSize) {
          if (FileFailure failure = WriteAt(file, CallerRecordOffset(at), bytes)) return failure;
          at += static_cast<int64_t>(run.Count);
        } else {
          block.insert(block.end(), bytes.begin(), bytes.end());
        }
      }
      if (FileFailure failure = writeBlock()) return failure;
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
