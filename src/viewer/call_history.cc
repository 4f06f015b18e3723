/*
 * Reads the kept days of calls, adds the caller store's own day, and sums them by day, hour,
 * weekday, node and caller. FindHistoryPlace gives the host paths, ReadHistoryDays turns the files
 * there into lists of records per day, and SumHistory feeds those records to a set of tallies. The
 * caller carries the results from one step to the next. A day's file that cannot be read or does
 * not fit its day becomes a note and is left out, while the other days still count.
 */
#include "viewer/call_history.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <system_error>

#include "base/file_names.h"
#include "board/bbs_config.h"
#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "store/day_archive.h"
#include "viewer/store_export.h"

namespace visitlog::viewer {

namespace {

// Going through u8string makes the path library take the bytes as UTF-8; a plain char string would
// be read in the host's narrow encoding, which on Windows is a code page.
std::filesystem::path FsPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

bool ReadWholeFile(const std::filesystem::path& path, std::string* bytes) {
  // Binary mode keeps Windows from changing line ends or stopping at a 1A byte inside a record.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

std::string TrimmedName(const std::string& name) {
  std::string text = name;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Names that differ only in letter case and trailing blanks share a key: "Ann Lee " and "ANN LEE"
// are one caller. Leading blanks still tell names apart.
std::string CallerKey(const std::string& name) {
  std::string key = TrimmedName(name);
  for (char& c : key) c = UpperChar(c);
  return key;
}

bool IsTimeOfDay(int hhmm) {
  // A number in range can still be no time: 1260 fails for its 60 minutes. One that passes has
  // hhmm / 100 within 0 to 23, which SumHistory needs to index the hours.
  return hhmm >= 0 && hhmm <= 2359 && hhmm % 100 <= 59;
}

// Totals with the set of callers that makes their distinct count.
struct Tally {
  CallTotals Totals;
  std::set<std::string> Names;
  void Add(const CallerRecord& record, const std::string& key) {
    ++Totals.Calls;
    if (IsTimeOfDay(record.LogonTime) && IsTimeOfDay(record.LogoffTime)) {
      const int on = record.LogonTime / 100 * 60 + record.LogonTime % 100;
      const int off = record.LogoffTime / 100 * 60 + record.LogoffTime % 100;
      // Adding a day before the remainder carries a call over midnight: on at 2350 is minute 1430,
      // off at 0010 is minute 10, and (10 - 1430 + 1440) % 1440 gives 20. Equal times give 0.
      Totals.Minutes += (off - on + 1440) % 1440;
      ++Totals.TimedCalls;
    }
    if (record.CarrierFlag == kCarrierDropped) ++Totals.Dropped;
    Names.insert(key);
    Totals.Callers = static_cast<int>(Names.size());
  }
};

// "NAME: note".
std::string NoteOn(std::string_view name, std::string_view note) {
  std::string line(name);
  line += ": ";
  line += note;
  return line;
}

std::string RecordKey(const CallerRecord& record) {
  const RecordBytes bytes = EncodeCallerRecord(record);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

int CallHistory::RecordedDays() const {
  return static_cast<int>(
      std::count_if(Days.begin(), Days.end(), [](const HistoryDay& d) { return d.Recorded; }));
}

CallHistory SumHistory(const CivilDate& from, const CivilDate& to,
                       const std::vector<DayCalls>& days) {
  CallHistory history;
  history.From = from;
  history.To = to;
  const int first = DayNumberOf(from);
  const int last = DayNumberOf(to);
  std::map<int, std::vector<const DayCalls*>> byNumber;
  for (const DayCalls& day : days) {
    const int number = DayNumberOf(day.Date);
    // Holds pointers into the caller's vector, not copies. Entries with the same date gather under
    // one number.
    if (number >= first && number <= last) byNumber[number].push_back(&day);
  }
  Tally total;
  std::array<Tally, 24> hours;
  std::array<Tally, 7> weekdays;
  std::map<int, Tally> nodes;
  std::map<std::string, Tally> callers;
  std::map<std::string, std::string> callerNames;
  // Walks the calendar, not the input, so a day without records still gets its entry. A range
  // whose end lies before its start gives no days.
  for (int number = first; number <= last; ++number) {
    HistoryDay day;
    day.Date = DateOfDayNumber(number);
    auto found = byNumber.find(number);
    if (found != byNumber.end()) {
      // Set even if the day's lists are empty: a kept day without calls is a true zero.
      day.Recorded = true;
      Tally tally;
      const int weekday = WeekdayIndex(day.Date.Year, day.Date.Month, day.Date.Day);
      for (const DayCalls* calls : found->second) {
        for (const CallerRecord& record : calls->Records) {
          const std::string key = CallerKey(record.UserName);
          // One key goes to all tallies, and each counts distinct callers for its own slice. Their
          // Callers figures must not be added up, as one caller may be in several slices.
          tally.Add(record, key);
          total.Add(record, key);
          weekdays[weekday].Add(record, key);
          // A record without a valid log-on time has no hour, so the hours can add up to less than
          // the total.
          if (IsTimeOfDay(record.LogonTime)) hours[record.LogonTime / 100].Add(record, key);
          nodes[record.Node].Add(record, key);
          callers[key].Add(record, key);
          // emplace leaves an existing entry alone, so the name shown is the spelling met first,
          // going by date.
          callerNames.emplace(key, TrimmedName(record.UserName));
        }
      }
      day.Totals = tally.Totals;
    }
    history.Days.push_back(day);
  }
  history.Total = total.Totals;
  for (size_t h = 0; h < hours.size(); ++h) history.Hours[h] = hours[h].Totals;
  for (size_t w = 0; w < weekdays.size(); ++w) history.Weekdays[w] = weekdays[w].Totals;
  for (const auto& [node, tally] : nodes) history.Nodes.push_back({node, tally.Totals});
  for (const auto& [key, tally] : callers) {
    history.Callers.push_back({callerNames[key], tally.Totals});
  }
  // The map hands the callers over in key order, and a stable sort keeps that order among ties; a
  // plain sort would lose it.
  std::stable_sort(history.Callers.begin(), history.Callers.end(),
                   [](const HistoryCaller& a, const HistoryCaller& b) {
                     if (a.Totals.Calls != b.Totals.Calls) return a.Totals.Calls > b.Totals.Calls;
                     return a.Totals.Minutes > b.Totals.Minutes;
                   });
  return history;
}

std::vector<DayCalls> ReadHistoryDays(const std::string& directory, const CivilDate& from,
                                      const CivilDate& to, std::string_view store, int thisYear,
                                      std::vector<std::string>* notes) {
  // The directory's files by their upper-cased names.
  std::map<std::string, std::filesystem::path> files;
  if (!directory.empty()) {
    std::error_code error;
    std::filesystem::directory_iterator it(FsPath(directory), error);
    if (error) {
      notes->push_back("cannot read the archive directory " + HostTextForPeople(directory) + ": " +
                       error.message());
    }
    // With an error code, a failed increment ends the loop instead of throwing, and the names
    // listed so far still serve.
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
      std::string name = Utf8Of(it->path().filename());
      for (char& c : name) c = UpperChar(c);
      files.emplace(name, it->path());
    }
  }
  std::vector<DayCalls> days;
  const int first = DayNumberOf(from);
  const int last = DayNumberOf(to);
  for (int number = first; number <= last; ++number) {
    const CivilDate date = DateOfDayNumber(number);
    const std::string name = ArchiveFileName(DayKeyOf(date.Year, date.Month, date.Day));
    auto found = files.find(name);
    // A day without a file is ordinary and leaves no note.
    if (found == files.end()) continue;
    std::string bytes;
    if (!ReadWholeFile(found->second, &bytes)) {
      notes->push_back("cannot read " + HostPathForPeople(Utf8Of(found->second)) + ": left out");
      continue;
    }
    StoreListing listing = ReadStoreListing(bytes, thisYear);
    if (!IsCallerStore(listing)) {
      notes->push_back(name + " is not a caller store: left out");
      continue;
    }
    // A renamed or copied file would otherwise have its calls counted on the wrong day.
    if (listing.Header.DayKey != DayKeyOf(date.Year, date.Month, date.Day)) {
      notes->push_back(name + " holds the day " + std::to_string(listing.Header.DayKey) +
                       ", not its name's: left out");
      continue;
    }
    for (const std::string& note : listing.Notes) notes->push_back(NoteOn(name, note));
    days.push_back({date, std::move(listing.Records)});
  }
  if (!store.empty()) {
    StoreListing listing = ReadStoreListing(store, thisYear);
    if (!IsCallerStore(listing)) {
      notes->push_back("VISITLOG.DAT is not a caller store: left out");
    } else if (listing.Date && DayNumberOf(*listing.Date) >= first &&
               DayNumberOf(*listing.Date) <= last) {
      // A store that has no date, or one outside the range, is passed over without a note.
      for (const std::string& note : listing.Notes) notes->push_back(NoteOn("VISITLOG.DAT", note));
      auto same = std::find_if(days.begin(), days.end(),
                               [&](const DayCalls& d) { return d.Date == *listing.Date; });
      if (same == days.end()) {
        // This day may land out of date order; SumHistory groups by day number and does not mind.
        days.push_back({*listing.Date, std::move(listing.Records)});
      } else {
        std::set<std::string> kept;
        for (const CallerRecord& record : same->Records) kept.insert(RecordKey(record));
        for (CallerRecord& record : listing.Records) {
          // The key is taken before the record is moved from. kept grows as records are added, so
          // one repeated within the store comes in once.
          if (kept.insert(RecordKey(record)).second) same->Records.push_back(std::move(record));
        }
      }
    }
  }
  return days;
}

HistoryPlace FindHistoryPlace() {
  HistoryPlace place;
  const FileNames names = LoadFileNames();
  std::string configPath;
  const std::string configDos = std::string(kHomePrefix) + names.ConfigFile;
  if (FileFailure failure = ResolveDosPath(configDos, &configPath); failure) {
    place.Problem = "cannot find " + names.ConfigFile + " two levels above this directory (" +
                    failure.HostPath + ": " + failure.Reason + ")";
    return place;
  }
  std::string config;
  // The length byte and the path's full capacity must lie within the file before the path is
  // decoded.
  const size_t needed =
      static_cast<size_t>(makewild::kDataPathOffset) + 1 + makewild::kPathCapacity;
  if (!ReadWholeFile(FsPath(configPath), &config) || config.size() < needed) {
    place.Problem = "cannot read the board's data path from " + HostPathForPeople(configPath);
    return place;
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(config.data());
  place.BoardName =
      DecodeLengthPrefixed(bytes + makewild::kBoardNameOffset, makewild::kBoardNameCapacity);
  const std::string dataPath =
      DecodeLengthPrefixed(bytes + makewild::kDataPathOffset, makewild::kPathCapacity);
  const std::string storeDos = dataPath + names.StoreFile;
  std::string storePath;
  // A failure here leaves StorePath empty and goes on, since the archive may lie elsewhere.
  if (!ResolveDosPath(storeDos, &storePath)) place.StorePath = storePath;
  // The door's own rule for where its days go.
  const DayArchive archive = ArchiveFor(std::getenv(kArchiveSetting), storeDos);
  place.ArchiveOff = archive.Off;
  // With the archive off, Directory stays empty, and ReadHistoryDays then looks for no files.
  if (!archive.Off) {
    std::string archivePath;
    if (FileFailure failure = ResolveDosPath(archive.Directory, &archivePath); failure) {
      place.Problem = "cannot find the archive directory " + archive.Directory + " (" +
                      failure.HostPath + ": " + failure.Reason + ")";
      return place;
    }
    place.Directory = archivePath;
  }
  return place;
}

}  // namespace visitlog::viewer
