// The caller store, VISITLOG.DAT in the board's data directory: the calls of
// one day, shared by every node. One update handle (others denied write, so
// updates run one at a time) from OpenStoreForUpdate until the display file
// is written, then one read handle that denies nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/file_names.h"
#include "board/bbs_config.h"
#include "board/calendar.h"
#include "platform/dos_file.h"
#include "store/store_format.h"

namespace visitlog {

struct CallerStore {
  std::string Path;                                      // DataPath + "VISITLOG.DAT"
  std::string ReportedName = LoadFileNames().StoreFile;  // the name the reports show
  DosFile UpdateHandle;                                  // from OpenStoreForUpdate to CloseStore
  DosFile ReadHandle;      // from OpenStoreForDisplay to the end of the listing
  StoreHeader Header;      // as read, or as started afresh
  int32_t RunCount = 0;    // the run's own count of the day's records (the listing's)
  int64_t NextRecord = 0;  // the record the read handle reads next
  // Records read ahead through the read handle: ReadAheadCount records from
  // record ReadAheadFirst on.
  std::vector<uint8_t> ReadAhead;
  int64_t ReadAheadFirst = 0;
  int64_t ReadAheadCount = 0;
};

// How many records one read ahead takes at most (64 KiB of them).
inline constexpr int64_t kReadAheadRecords = 65536 / static_cast<int64_t>(kCallerRecordSize);

// Waits until no other node updates the store, opens it for update, and
// starts it afresh when it does not hold the current day's calls: today's,
// or the next day's (another node's clock has passed midnight a few seconds
// before this one's). Returns the run's count.
int32_t OpenStoreForUpdate(const CalendarDate& today, const BbsConfig& config,
                           const FileNames& names, CallerStore* store);
// The same with only `dayKey` as the current day.
int32_t OpenStoreForUpdate(int32_t dayKey, const BbsConfig& config, const FileNames& names,
                           CallerStore* store);
// Writes the record behind the last one, then the header. Returns the new count.
int32_t AppendCaller(const CallerRecord& record, CallerStore* store);
void CloseStore(CallerStore* store);
// Opens the read handle, positioned at the first record, and takes the
// store's count as it is now when it has grown since the run's own (other
// nodes appended meanwhile): called while the display file's handle is held,
// so the display written last lists every call stored before it.
void OpenStoreForDisplay(CallerStore* store);
// Reads the next record through the read handle (the caller-store handler
// guards it); a store that ends before the record is failure 62.
CallerRecord ReadNextCaller(CallerStore* store);
// The same into an existing record (no allocation once its texts have room).
void ReadNextCaller(CallerStore* store, CallerRecord* record);
// The next records in place, as the read handle read them: at least one and
// at most `most`, kCallerRecordSize bytes each (ViewCallerRecord sees one),
// valid until the next read or the closing. The listing's way, copying
// nothing; the read and its failures as for ReadNextCaller.
std::span<const uint8_t> ReadNextCallers(CallerStore* store, int64_t most);
// Closes the read handle under the caller-store handler.
void CloseStoreForDisplay(CallerStore* store);

}  // namespace visitlog
