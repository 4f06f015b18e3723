#include "store/caller_store.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "base/error_handling.h"
#include "base/guarded_file.h"
#include "platform/failure.h"

namespace visitlog {

namespace {

// The header at offset 0; bytes past the end of the file read as zero, so an
// empty or short file gives a header that is not today's.
void ReadHeader(CallerStore* store) {
  HeaderBytes bytes{};
  Guarded<Handler::CallerStoreError>(location::kStoreHeaderRead, store->ReportedName, [&] {
    bytes.fill(0);
    size_t got = 0;
    return ReadAt(store->UpdateHandle, 0, bytes, &got);
  });
  store->Header = DecodeStoreHeader(bytes);
}

// The current day's header counts the records that completed runs wrote. A
// count the file has no room for (negative, or more records than its length
// holds) only comes from a damaged store; it is corrected at once to the
// whole records that are there. That loses least: the day's callers stay
// listed, the next caller is written behind them instead of over one of
// them, and one bad header cannot make every later run of the day fail.
// A file with more whole records than the count can number (over 165 GB)
// is no store a run wrote: it is reported as too large and left as it is.
void KeepTodaysHeader(CallerStore* store) {
  int64_t length = 0;
  Guarded<Handler::CallerStoreError>(location::kStoreHeaderRead, store->ReportedName,
                                     [&] { return FileLength(store->UpdateHandle, &length); });
  const int64_t kept = CountKept(store->Header.RecordCount, RecordRoom(length));
  if (kept > INT32_MAX) {
    ReportErrorLine(location::kStoreHeaderRead, FailureOn(store->UpdateHandle, kDiskFull),
                    store->ReportedName);
  }
  if (kept != store->Header.RecordCount) {
    store->Header.RecordCount = static_cast<int32_t>(kept);
    const HeaderBytes bytes = EncodeStoreHeader(store->Header);
    Guarded<Handler::CallerStoreError>(location::kStoreFreshHeaderWrite, store->ReportedName,
                                       [&] { return WriteAt(store->UpdateHandle, 0, bytes); });
  }
  store->RunCount = store->Header.RecordCount;
}

// The update open: read and write, others denied write. Another node may
// take the store between the wait test and this open, so a refusal is
// repeated like the wait test's instead of losing this run's caller.
void OpenUpdateHandle(int location, CallerStore* store) {
  Guarded<Handler::StoreUpdateOpen>(location, store->ReportedName, [&] {
    return OpenDosFile(store->Path, ShareMode::ReadWriteDenyWrite, &store->UpdateHandle);
  });
}

// The wait test: a shared read open that fails while another node holds the
// update handle. Returns false when the store or its directory is missing.
bool WaitUntilNoUpdate(CallerStore* store) {
  DosFile probe;
  if (GuardedOrPathChange<Handler::StoreWaitTest>(
          location::kStoreWaitOpen, store->ReportedName,
          [&] { return OpenDosFile(store->Path, ShareMode::ReadDenyWrite, &probe); })) {
    CloseDosFile(&probe);
    return false;
  }
  return !GuardedOrPathChange<Handler::StoreWaitTest>(
      location::kStoreWaitClose, store->ReportedName, [&] { return CloseDosFile(&probe); });
}

// The current days as they are now, when the run judges them by the clock:
// called each time the update handle has been taken, so the day is the one
// of the moment the store is held, not of the run's start.
void JudgeDay(CallerStore* store) {
  if (!store->DayByClock) return;
  const LocalDateTime now = LocalNow();
  store->Day = BuildCalendarDate(now.Year, now.Month, now.Day);
  store->Days = CurrentDaysAt(store->Day, now);
}

// Before a store of another day starts afresh: its day's whole records go
// to that day's archive. A failure there ends the run with a report, and the
// store stays as it is, so no call of that day is lost.
void KeepStoresDay(CallerStore* store, StoreStartedAfresh* afresh) {
  const StoreHeader& old = store->Header;
  int64_t length = 0;
  Guarded<Handler::CallerStoreError>(location::kStoreDayRead, store->ReportedName,
                                     [&] { return FileLength(store->UpdateHandle, &length); });
  if (old.Version != kStoreVersion || !IsKeptDay(old.DayKey)) {
    // No day to keep them under (a new or empty file, another version's).
    afresh->NotADay = true;
    afresh->Calls = RecordRoom(length);
    return;
  }
  afresh->FromDay = old.DayKey;
  afresh->NodeDateEarlier = IsLaterDay(old.DayKey, store->Days.Today);
  const int64_t kept = CountKept(old.RecordCount, RecordRoom(length));
  afresh->Calls = kept;
  if (kept == 0) return;
  afresh->KeptName = ArchiveFileName(old.DayKey);
  if (kept > INT32_MAX) {
    ReportErrorLine(location::kStoreDayRead, FailureOn(store->UpdateHandle, kDiskFull),
                    store->ReportedName);
  }
  std::vector<uint8_t> records(static_cast<size_t>(kept) * kCallerRecordSize);
  Guarded<Handler::CallerStoreError>(location::kStoreDayRead, store->ReportedName, [&] {
    return ReadExactAt(store->UpdateHandle, CallerRecordOffset(0), records);
  });
  const DayKept day = KeepDay(store->Archive, old.DayKey, records);
  afresh->Added = day.Added;
  afresh->KeptIn = day.HostPath;
}

void WriteStoreHeader(int location, CallerStore* store) {
  const HeaderBytes bytes = EncodeStoreHeader(store->Header);
  Guarded<Handler::CallerStoreError>(location, store->ReportedName,
                                     [&] { return WriteAt(store->UpdateHandle, 0, bytes); });
}

// Fresh start. Whether the store is today's is decided again once the new
// update handle is held: another node may have started the store for today
// between the two opens, and its records must stay.
void StartAfresh(CallerStore* store) {
  if (store->UpdateHandle.IsOpen()) {
    Guarded<Handler::CallerStoreError>(location::kStoreFreshClose, store->ReportedName,
                                       [&] { return CloseDosFile(&store->UpdateHandle); });
  }
  OpenUpdateHandle(location::kStoreFreshOpen, store);
  ReadHeader(store);
  JudgeDay(store);
  if (HoldsCurrentDay(store->Header, store->Days)) {
    KeepTodaysHeader(store);
    return;
  }
  const CurrentDays days = store->Days;
  StoreStartedAfresh unseen;
  StoreStartedAfresh& afresh = store->Afresh != nullptr ? *store->Afresh : unseen;
  afresh = {};
  afresh.Found = true;
  afresh.ToDay = days.Today;
  afresh.ArchiveOff = store->Archive.Off;
  if (!store->Archive.Off) KeepStoresDay(store, &afresh);
  // The current day's archive, when a node with a wrong clock kept the
  // day's calls there: the store starts with them.
  std::vector<uint8_t> takenBack;
  const bool archived =
      ReadArchivedDay(store->Archive, days.Today, &takenBack, &afresh.TakenBackFrom);
  store->Header.Version = kStoreVersion;
  store->Header.DayKey = days.Today;
  store->Header.RecordCount = 0;
  store->RunCount = 0;
  // Only the header is written: the file is never shortened, and the
  // records of earlier days stay until new ones overwrite them.
  WriteStoreHeader(location::kStoreFreshHeaderWrite, store);
  afresh.Done = true;
  if (!takenBack.empty()) {
    // The records on the disk before the count that names them, and both
    // before the archive goes: a run ended in between loses no call.
    Guarded<Handler::CallerStoreError>(location::kStoreTakeBackWrite, store->ReportedName, [&] {
      if (FileFailure failure = WriteAt(store->UpdateHandle, CallerRecordOffset(0), takenBack)) {
        return failure;
      }
      return FlushDosFile(store->UpdateHandle);
    });
    store->Header.RecordCount = static_cast<int32_t>(takenBack.size() / kCallerRecordSize);
    store->RunCount = store->Header.RecordCount;
    Guarded<Handler::CallerStoreError>(location::kStoreTakeBackWrite, store->ReportedName, [&] {
      const HeaderBytes bytes = EncodeStoreHeader(store->Header);
      if (FileFailure failure = WriteAt(store->UpdateHandle, 0, bytes)) return failure;
      return FlushDosFile(store->UpdateHandle);
    });
    afresh.TakenBack = store->RunCount;
  }
  if (archived) afresh.TakenBackLeft = !RemoveArchivedDay(store->Archive, days.Today);
}

// Reads the records from store->NextRecord on into the read-ahead buffer, at
// most kReadAheadRecords and no further than the run's count.
FileFailure FillReadAhead(CallerStore* store) {
  int64_t wanted = std::clamp<int64_t>(store->RunCount - store->NextRecord, 1, kReadAheadRecords);
  store->ReadAhead.resize(static_cast<size_t>(wanted) * kCallerRecordSize);
  store->ReadAheadFirst = store->NextRecord;
  store->ReadAheadCount = 0;
  size_t got = 0;
  if (FileFailure failure = ReadAt(store->ReadHandle, CallerRecordOffset(store->NextRecord),
                                   store->ReadAhead, &got)) {
    return failure;
  }
  store->ReadAheadCount = static_cast<int64_t>(got / kCallerRecordSize);
  if (store->ReadAheadCount == 0) return FailureOn(store->ReadHandle, kInputPastEnd);
  return {};
}

// The listing's count: the store's count as it is now, under the display
// file's handle, when the header is still the run's day and counts more
// records than the run's own count (other nodes appended meanwhile; each
// append writes its record before the header, so the count never names an
// unwritten record). Anything else keeps the run's count.
int32_t CountNow(CallerStore* store) {
  HeaderBytes bytes{};
  size_t got = 0;
  int64_t length = 0;
  Guarded<Handler::CallerStoreError>(location::kStoreDisplayPosition, store->ReportedName, [&] {
    bytes.fill(0);
    if (FileFailure failure = ReadAt(store->ReadHandle, 0, bytes, &got)) return failure;
    return FileLength(store->ReadHandle, &length);
  });
  const StoreHeader now = DecodeStoreHeader(bytes);
  if (got < bytes.size() || now.Version != store->Header.Version ||
      now.DayKey != store->Header.DayKey || now.RecordCount <= store->RunCount ||
      now.RecordCount > RecordRoom(length)) {
    return store->RunCount;
  }
  return now.RecordCount;
}

int32_t OpenStore(const BbsConfig& config, const FileNames& names, CallerStore* store) {
  store->Path = config.DataPath + names.StoreFile;
  store->ReportedName = names.StoreFile;
  store->RunCount = 0;
  ResetRetryCounter();
  if (WaitUntilNoUpdate(store)) {
    OpenUpdateHandle(location::kStoreUpdateOpen, store);
    ReadHeader(store);
    JudgeDay(store);
    if (HoldsCurrentDay(store->Header, store->Days)) {
      KeepTodaysHeader(store);
      return store->RunCount;
    }
  }
  StartAfresh(store);
  return store->RunCount;
}

}  // namespace

CurrentDays CurrentDaysAt(const CalendarDate& today, const LocalDateTime& now) {
  const int second = (now.Hour * 60 + now.Minute) * 60 + now.Second;
  return {today.DayKey, second >= kNextDayWindowStart ? today.NextDayKey : today.DayKey};
}

bool HoldsCurrentDay(const StoreHeader& header, const CurrentDays& days) {
  return header.Version == kStoreVersion &&
         (header.DayKey == days.Today || header.DayKey == days.NextDay);
}

int64_t RecordRoom(int64_t length) {
  return std::max<int64_t>(0, (length - static_cast<int64_t>(kStoreHeaderSize)) /
                                  static_cast<int64_t>(kCallerRecordSize));
}

int64_t CountKept(int32_t count, int64_t room) {
  return count < 0 || count > room ? room : count;
}

int32_t OpenStoreForUpdate(const CurrentDays& days, const BbsConfig& config, const FileNames& names,
                           CallerStore* store) {
  store->DayByClock = false;
  store->Days = days;
  return OpenStore(config, names, store);
}

int32_t OpenStoreForUpdate(const BbsConfig& config, const FileNames& names, CallerStore* store) {
  store->DayByClock = true;
  return OpenStore(config, names, store);
}

int32_t OpenStoreForUpdate(int32_t dayKey, const BbsConfig& config, const FileNames& names,
                           CallerStore* store) {
  return OpenStoreForUpdate(CurrentDays{dayKey, dayKey}, config, names, store);
}

bool HoldsSameCall(const CallerRecord& record, CallerStore* store) {
  const int32_t count = store->RunCount;
  const int32_t looked = std::min(count, kLookBackRecords);
  if (looked <= 0) return false;
  std::vector<uint8_t> records(static_cast<size_t>(looked) * kCallerRecordSize);
  // The records counted lie within the file (the count was kept to them);
  // the read is the first step of writing the caller's record.
  Guarded<Handler::CallerStoreError>(location::kStoreRecordWrite, store->ReportedName, [&] {
    return ReadExactAt(store->UpdateHandle, CallerRecordOffset(count - looked), records);
  });
  return RecordsHoldSameCall(records, record);
}

bool RecordsHoldSameCall(std::span<const uint8_t> records, const CallerRecord& record) {
  const RecordBytes call = EncodeCallerRecord(record);
  auto same = [&](const uint8_t* stored, FieldPlace field) {
    return std::memcmp(stored + field.Offset, call.data() + field.Offset, field.Width) == 0;
  };
  // The newest first: a second run for the same call comes soon after the first.
  for (size_t end = records.size() / kCallerRecordSize; end > 0; --end) {
    const uint8_t* stored = records.data() + (end - 1) * kCallerRecordSize;
    if (same(stored, record_field::kNode) && same(stored, record_field::kLogonTime) &&
        same(stored, record_field::kLogoffTime) && same(stored, record_field::kUserName) &&
        same(stored, record_field::kCallCount) && same(stored, record_field::kSpeed) &&
        same(stored, record_field::kFrom) && same(stored, record_field::kEcFlag)) {
      return true;
    }
  }
  return false;
}

int32_t AppendCaller(const CallerRecord& record, CallerStore* store) {
  // A header that claims the largest count there is cannot count one more.
  if (store->RunCount == INT32_MAX) {
    ReportErrorLine(location::kStoreRecordWrite, FailureOn(store->UpdateHandle, kDiskFull),
                    store->ReportedName);
  }
  const int64_t position = CallerRecordOffset(store->Header.RecordCount);
  // The record first, then the header that counts it: a run that ends in
  // between leaves an unread record, never a count of a record not written.
  const RecordBytes recordBytes = EncodeCallerRecord(record);
  Guarded<Handler::CallerStoreError>(location::kStoreRecordWrite, store->ReportedName, [&] {
    return WriteAt(store->UpdateHandle, position, recordBytes);
  });
  StoreHeader header = store->Header;
  header.RecordCount = store->RunCount + 1;
  const HeaderBytes headerBytes = EncodeStoreHeader(header);
  Guarded<Handler::CallerStoreError>(location::kStoreHeaderRewrite, store->ReportedName,
                                     [&] { return WriteAt(store->UpdateHandle, 0, headerBytes); });
  store->Header = header;
  store->RunCount = header.RecordCount;
  return store->RunCount;
}

void CloseStore(CallerStore* store) {
  // No handler guards this closing.
  if (FileFailure failure = CloseDosFile(&store->UpdateHandle)) {
    ReportUnguardedFailure("closing", failure, store->ReportedName);
  }
}

void OpenStoreForDisplay(CallerStore* store) {
  Guarded<Handler::CallerStoreError>(location::kStoreDisplayOpen, store->ReportedName, [&] {
    return OpenDosFile(store->Path, ShareMode::ReadDenyNone, &store->ReadHandle);
  });
  // Reads go by offset, so positioning at the first record cannot fail.
  store->NextRecord = 0;
  store->ReadAhead.clear();
  store->ReadAheadFirst = 0;
  store->ReadAheadCount = 0;
  store->RunCount = CountNow(store);
}

CallerRecord ReadNextCaller(CallerStore* store) {
  CallerRecord record;
  ReadNextCaller(store, &record);
  return record;
}

void ReadNextCaller(CallerStore* store, CallerRecord* record) {
  DecodeCallerRecordInto(ReadNextCallers(store, 1).data(), record);
}

// Every read of records comes here: from the read-ahead buffer, which is
// filled first when the next record is not in it.
std::span<const uint8_t> ReadNextCallers(CallerStore* store, int64_t most) {
  const int64_t k = store->NextRecord;
  if (k < store->ReadAheadFirst || k >= store->ReadAheadFirst + store->ReadAheadCount) {
    Guarded<Handler::CallerStoreError>(location::kStoreRecordRead, store->ReportedName,
                                       [&] { return FillReadAhead(store); });
  }
  const int64_t readAhead = store->ReadAheadFirst + store->ReadAheadCount - k;
  const int64_t count = std::min(std::max<int64_t>(most, 1), readAhead);
  store->NextRecord += count;
  const size_t first = static_cast<size_t>(k - store->ReadAheadFirst) * kCallerRecordSize;
  return {store->ReadAhead.data() + first, static_cast<size_t>(count) * kCallerRecordSize};
}

void CloseStoreForDisplay(CallerStore* store) {
  Guarded<Handler::CallerStoreError>(location::kStoreClose, store->ReportedName,
                                     [&] { return CloseDosFile(&store->ReadHandle); });
  store->ReadAhead.clear();
  store->ReadAhead.shrink_to_fit();
  store->ReadAheadCount = 0;
}

}  // namespace visitlog
