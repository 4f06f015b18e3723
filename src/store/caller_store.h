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
#include "platform/clock.h"
#include "platform/dos_file.h"
#include "store/day_archive.h"
#include "store/day_outcome.h"
#include "store/store_format.h"

namespace visitlog {

// The day keys whose store is the current day's at one moment: today's, and
// the next day's in the next-day window (else NextDay is Today's too).
struct CurrentDays {
  int32_t Today = 0;
  int32_t NextDay = 0;
};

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
  // Where a day is kept before the store starts afresh for another (off
  // unless the run sets it).
  DayArchive Archive;
  // The current days: fixed, or judged from the clock each time the update
  // handle is held, which is when the store's day is decided (a run paused
  // across midnight then takes the new day's store for its own).
  bool DayByClock = false;
  CurrentDays Days;
  CalendarDate Day;  // by the clock: the date the store's day was judged on
  // Where a start afresh is told, as it goes (so that a report while the day
  // is kept still tells it); null: not told.
  StoreStartedAfresh* Afresh = nullptr;
};

// How many records one read ahead takes at most (64 KiB of them).
inline constexpr int64_t kReadAheadRecords = 65536 / static_cast<int64_t>(kCallerRecordSize);

// The first second of the day's last ten minutes, 23:50:00 host time, in
// seconds since midnight. From then until midnight a store of the next day
// is the current day's: a node whose clock runs a little ahead has started
// it already, and starting it afresh would wipe that node's calls (and that
// node would do the same back). At any other time a store of the next day
// comes from a wrong clock and is another day's.
inline constexpr int kNextDayWindowStart = (23 * 60 + 50) * 60;

CurrentDays CurrentDaysAt(const CalendarDate& today, const LocalDateTime& now);
// Whether a store with this header holds the current day's calls (its
// version is the program's and its day one of `days`).
bool HoldsCurrentDay(const StoreHeader& header, const CurrentDays& days);
// The whole records a store file of `length` bytes holds behind its header.
int64_t RecordRoom(int64_t length);
// The count a run keeps for a current day's header that counts `count`
// records in a file with `room` whole records: the count, or the records
// that are there when the file has no room for it (a damaged header). Above
// INT32_MAX the store cannot be kept, and a run reports it.
int64_t CountKept(int32_t count, int64_t room);

// Waits until no other node updates the store, opens it for update, and
// starts it afresh when it does not hold the current day's calls: first
// keeping the day it holds in store->Archive (a day that cannot be kept
// ends the run with a report, the store untouched), then taking back the
// records of the current day's archive when there is one (a node with a
// wrong clock kept them there). Returns the run's count.
int32_t OpenStoreForUpdate(const CurrentDays& days, const BbsConfig& config, const FileNames& names,
                           CallerStore* store);
// The same with the current days judged from the clock once the update
// handle is held: store->Day is that date afterwards.
int32_t OpenStoreForUpdate(const BbsConfig& config, const FileNames& names, CallerStore* store);
// The same with only `dayKey` as the current day.
int32_t OpenStoreForUpdate(int32_t dayKey, const BbsConfig& config, const FileNames& names,
                           CallerStore* store);
// How many of the day's records, the last ones, are looked through for the
// call a run is about to append (about 315 KB). A call is recorded only
// within two minutes of its log-off, so a second run for the same call
// (the sysop retrying after a report or ESC, a second door in the same
// event, the board starting the door again) comes within those minutes;
// 4,096 records are more than a board of 250 nodes appends in them.
inline constexpr int32_t kLookBackRecords = 4096;

// Whether one of the last kLookBackRecords records of the run's count is the
// same call as `record`: the same node, log-on, log-off, name and number of
// calls, and the same speed, town and error-correction mark. Every one of
// them comes from DOOR.SYS, so a second run on the same drop file finds them
// all alike. The caller's next call counts one call more, but a count held
// at 32,767 (or a board that never advances it) cannot tell two calls in one
// minute apart; the speed and town still can. The user tag and the carrier
// mark are not compared: they come from the user file and the activity log,
// which may have moved on before a second run. Reads through the update
// handle, so no other node appends meanwhile.
bool HoldsSameCall(const CallerRecord& record, CallerStore* store);
// The comparison itself, over stored records' bytes (whole records), for
// the run and for --check.
bool RecordsHoldSameCall(std::span<const uint8_t> records, const CallerRecord& record);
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
