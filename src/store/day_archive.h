// The day archive: every day the store held, kept before the store starts
// afresh for another. A day's calls go to ARCHIVE\VLyymmdd.DAT in the store's
// directory (or in the directory VISITLOG_ARCHIVE names), a file in the
// store's own format: the 12-byte header with that day's key and its count,
// then the 77-byte records, so every reader of the store reads it as it is.
//
// Everything here runs under the store's update handle, so exactly one node
// at a time keeps a day. Keeping is a union by whole record: a record whose
// 77 bytes the archive holds already is not added again, so a run killed
// while keeping leaves nothing that the next run's keeping would double.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace visitlog {

// The host setting that names another archive directory, or "off".
inline constexpr char kArchiveSetting[] = "VISITLOG_ARCHIVE";
inline constexpr char kArchiveOff[] = "off";
// The archive directory's name beside the store.
inline constexpr char kArchiveDirectoryName[] = "ARCHIVE";

// Where the days are kept.
struct DayArchive {
  bool Off = true;        // no archive: a new day starts afresh as it always did
  std::string Directory;  // the directory's path, without a separator at its end
};

// The archive a run keeps its days in: beside the store at `storePath`
// (a DOS path), or where `setting` (VISITLOG_ARCHIVE's value, or null when
// it is not set) names, or none when the setting is "off" (in any case).
DayArchive ArchiveFor(const char* setting, std::string_view storePath);

// Whether a store of this day key can be kept: the key is a number of six
// digits at most, which names the file (a key a damaged header gives is
// kept as well, under its own number).
bool IsKeptDay(int32_t dayKey);
// "VL261230.DAT" for the key 261230, "VL000105.DAT" for 105.
std::string ArchiveFileName(int32_t dayKey);
// The archive file's path for the day.
std::string ArchivePath(const DayArchive& archive, int32_t dayKey);

// What keeping one day did.
struct DayKept {
  int32_t DayKey = 0;
  int64_t Calls = 0;  // the store's records of the day
  int64_t Added = 0;  // how many of them the archive did not hold yet
  int64_t Total = 0;  // the archive's count afterwards
  std::string HostPath;
};

// Adds `records` (whole records, the store's of day `dayKey`) to the day's
// archive, making its directory when it is missing: the new records behind
// the archive's own, flushed to the disk, then its header with the new
// count, flushed again. A failure ends the run with the error-line report
// naming the archive file, before the store is touched.
DayKept KeepDay(const DayArchive& archive, int32_t dayKey, std::span<const uint8_t> records);

// The whole records of the day's archive, when there is one (a store of
// that day started afresh takes them back). False when there is none.
bool ReadArchivedDay(const DayArchive& archive, int32_t dayKey, std::vector<uint8_t>* records,
                     std::string* hostPath);
// Removes the day's archive once the store holds its records again; false
// when it stays (another process has it open), which loses nothing: the
// next keeping of the day adds none of them twice.
bool RemoveArchivedDay(const DayArchive& archive, int32_t dayKey);

// A run of neighbouring records: the first one's index and how many.
struct RecordRun {
  size_t First = 0;
  size_t Count = 0;
  bool operator==(const RecordRun&) const = default;
};

// The records of `records` that are not in `held` and not earlier in
// `records` itself, in their order, as runs of neighbouring records: the
// union's new part. The records are not copied: besides the runs it takes
// one table of record places, twice their number.
std::vector<RecordRun> RecordsToAdd(std::span<const uint8_t> held,
                                    std::span<const uint8_t> records);

// Whether day key `later` is a later day than `earlier` (two-digit years,
// taken within fifty years either way, so 101 is later than 991231).
bool IsLaterDay(int32_t later, int32_t earlier);

}  // namespace visitlog
