/*
 * Writes small archive directories, reads them with ReadHistoryDays and checks what SumHistory
 * makes of the result. The reader takes a date range, the bytes of a caller store (empty when
 * there is none) and a list that gathers notes on odd files; the summing step then groups the
 * calls by day, hour, weekday, node and caller. Three tests use calls small enough to add up by
 * hand, and the last compares a generated month with sums made here. Each test has a temporary
 * tree of its own, so no archive file carries over.
 */
#include "viewer/call_history.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "sample_board.h"
#include "sample_history.h"
#include "temp_tree.h"
#include "viewer/history_fixture.h"

namespace visitlog::viewer {
namespace {

using tools::DayKeyOf;
using tools::SampleRecord;
using tools::StoreBytes;
using tools::TempTree;
using tools::WriteFileBytes;

// The checks do not stop at the first mismatch, so one run shows every wrong figure, labelled with
// the group it belongs to.
void ExpectTotals(const CallTotals& t, int calls, int minutes, int timed, int dropped, int callers,
                  const std::string& what) {
  EXPECT_EQ(t.Calls, calls) << what;
  EXPECT_EQ(t.Minutes, minutes) << what;
  EXPECT_EQ(t.TimedCalls, timed) << what;
  EXPECT_EQ(t.Dropped, dropped) << what;
  EXPECT_EQ(t.Callers, callers) << what;
}

TEST(CallHistory, SumsDaysHoursWeekdaysNodesAndCallers) {
  TempTree tree("history");
  WriteFileBytes(tree.Join("VL261220.DAT"), ArchiveOf20th());
  WriteFileBytes(tree.Join("vl261222.dat"), ArchiveOf22nd());  // either case
  std::vector<std::string> notes;
  const CivilDate from{2026, 12, 20};
  const CivilDate to{2026, 12, 22};
  const CallHistory h =
      SumHistory(from, to, ReadHistoryDays(tree.Path(), from, to, "", 2026, &notes));
  // The message is evaluated only when the check fails, so notes[0] is not touched while the list
  // is empty.
  EXPECT_TRUE(notes.empty()) << notes[0];
  ASSERT_EQ(h.Days.size(), 3u);
  EXPECT_EQ(h.RecordedDays(), 2);
  EXPECT_EQ(h.Days[0].Date, from);
  EXPECT_TRUE(h.Days[0].Recorded);
  ExpectTotals(h.Days[0].Totals, 3, 49, 3, 1, 2, "20th");
  // A day without a file keeps its place with zero totals, so Days can be indexed by the offset
  // from the first date. Only Recorded tells it from a day that was kept but had no calls.
  EXPECT_FALSE(h.Days[1].Recorded);
  ExpectTotals(h.Days[1].Totals, 0, 0, 0, 0, 0, "21st");
  ExpectTotals(h.Days[2].Totals, 2, 60, 1, 1, 2, "22nd");
  // Callers do not add across days: each day has two, but Ann is in both, so the total is three.
  ExpectTotals(h.Total, 5, 109, 4, 2, 3, "total");
  // The average divides by timed calls, so Bob's call without minutes does not lower it: 109 / 4,
  // not 109 / 5.
  EXPECT_DOUBLE_EQ(h.Total.AverageMinutes(), 109.0 / 4);

  // The hour is that of the logon, so the call from 23:50 to 00:10 counts wholly under 23. Bob's
  // call has no hour, which is why these add up to 4 and not 5.
  const std::map<int, int> hourCalls = {{9, 2}, {14, 1}, {23, 1}};
  for (int hour = 0; hour < 24; ++hour) {
    const auto found = hourCalls.find(hour);
    EXPECT_EQ(h.Hours[hour].Calls, found == hourCalls.end() ? 0 : found->second) << hour;
  }
  ExpectTotals(h.Hours[9], 2, 60, 2, 0, 1, "09:00");
  ExpectTotals(h.Weekdays[0], 3, 49, 3, 1, 2, "Sunday");
  ExpectTotals(h.Weekdays[2], 2, 60, 1, 1, 2, "Tuesday");
  for (int w : {1, 3, 4, 5, 6}) EXPECT_EQ(h.Weekdays[w].Calls, 0) << w;

  ASSERT_EQ(h.Nodes.size(), 3u);
  EXPECT_EQ(h.Nodes[0].Node, 1);
  // John's 29 minutes, Ann's 0 and Bob's untimed call: three calls, of which two are timed. A call
  // of zero minutes still counts as timed.
  ExpectTotals(h.Nodes[0].Totals, 3, 29, 2, 1, 3, "node 1");
  EXPECT_EQ(h.Nodes[1].Node, 2);
  ExpectTotals(h.Nodes[1].Totals, 1, 20, 1, 1, 1, "node 2");
  EXPECT_EQ(h.Nodes[2].Node, 3);

  // Most calls first, then most minutes: Ann (2 calls, 60 min) before John
  // (2 calls, 49 min), then Bob.
  ASSERT_EQ(h.Callers.size(), 3u);
  EXPECT_EQ(h.Callers[0].Name, "Ann Smith");
  ExpectTotals(h.Callers[0].Totals, 2, 60, 2, 0, 1, "Ann");
  EXPECT_EQ(h.Callers[1].Name, "John Doe");
  ExpectTotals(h.Callers[1].Totals, 2, 49, 2, 1, 1, "John");
  EXPECT_EQ(h.Callers[2].Name, "Bob");
}

TEST(CallHistory, TheStoresDayJoinsItsArchiveOnceByWholeRecord) {
  TempTree tree("history");
  WriteFileBytes(tree.Join("VL261220.DAT"), ArchiveOf20th());
  // The store holds the 20th again: two of the archive's calls, byte for
  // byte, and a new one.
  const std::string store = StoreBytes(
      DayKeyOf(2026, 12, 20), {Call(1, 1402, 1431, "John Doe"), Call(1, 900, 900, "Ann Smith"),
                               Call(4, 1500, 1510, "Eve")});
  std::vector<std::string> notes;
  const CivilDate day{2026, 12, 20};
  const std::vector<DayCalls> days = ReadHistoryDays(tree.Path(), day, day, store, 2026, &notes);
  ASSERT_EQ(days.size(), 1u);
  // Three archived calls plus three stored ones, less the two that match, leave four.
  EXPECT_EQ(days[0].Records.size(), 4u);
  EXPECT_EQ(SumHistory(day, day, days).Total.Calls, 4);

  // A store of a day with no archive counts alone; one outside the range not.
  const std::string later = StoreBytes(DayKeyOf(2026, 12, 23), {Call(2, 800, 830, "Eve")});
  const CivilDate from{2026, 12, 20};
  EXPECT_EQ(
      SumHistory(from, CivilDate{2026, 12, 23},
                 ReadHistoryDays(tree.Path(), from, CivilDate{2026, 12, 23}, later, 2026, &notes))
          .Total.Calls,
      4);
  // Ending the range a day earlier drops Eve's call and leaves the archive's three. The note list
  // is shared by all the reads above, so the last check also shows that a store outside the range
  // is passed over without a note.
  EXPECT_EQ(
      SumHistory(from, CivilDate{2026, 12, 22},
                 ReadHistoryDays(tree.Path(), from, CivilDate{2026, 12, 22}, later, 2026, &notes))
          .Total.Calls,
      3);
  EXPECT_TRUE(notes.empty());
}

// Files that do not add up are told and count with what they hold whole,
// or not at all.
TEST(CallHistory, OddArchiveFilesAreToldAndLeftOutOrCut) {
  TempTree tree("history");
  const std::string whole = ArchiveOf20th();
  const struct {
    const char* Name;
    std::string Bytes;
    int Calls;         // what counts
    const char* Note;  // a piece of the one note
  } cases[] = {
      {"VL261220.DAT", whole.substr(0, 12 + 77 * 2 + 10), 2, "VL261220.DAT: truncated"},
      {"VL261220.DAT", ArchiveOf22nd(), 0, "VL261220.DAT holds the day 261222, not its name's"},
      {"VL261220.DAT", "@0E@ a display file\r\n", 0, "VL261220.DAT is not a caller store"},
      {"VL261220.DAT", whole.substr(0, 5), 0, "VL261220.DAT is not a caller store"},
      {"VL261220.DAT", StoreBytes(DayKeyOf(2026, 12, 20), {Call(1, 1, 2, "A")}, "3.29"), 0,
       "VL261220.DAT is not a caller store"},
  };
  const CivilDate day{2026, 12, 20};
  for (const auto& c : cases) {
    // The cases share one file name, so each write replaces the file of the case before and
    // exactly one note is expected.
    WriteFileBytes(tree.Join(c.Name), c.Bytes);
    std::vector<std::string> notes;
    const CallHistory h =
        SumHistory(day, day, ReadHistoryDays(tree.Path(), day, day, "", 2026, &notes));
    EXPECT_EQ(h.Total.Calls, c.Calls) << c.Note;
    // A day counts as recorded only if some of its calls could be used; the truncated file still
    // qualifies with its two.
    EXPECT_EQ(h.Days[0].Recorded, c.Calls > 0) << c.Note;
    ASSERT_EQ(notes.size(), 1u) << c.Note;
    EXPECT_NE(notes[0].find(c.Note), std::string::npos) << notes[0];
  }
  std::vector<std::string> notes;
  ReadHistoryDays(tree.Join("NO-SUCH-DIR"), day, day, "", 2026, &notes);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].rfind("cannot read the archive directory ", 0), 0u) << notes[0];
}

// A generated month: every figure agrees with the month's own calls, summed
// here, and every group sums to the whole.
TEST(CallHistory, AMonthOfDaysAddsUp) {
  TempTree tree("history");
  const std::vector<tools::SampleDay> month = tools::SampleMonth(2026, 12);
  tools::WriteSampleArchive(tree.Path(), month);
  std::vector<std::string> notes;
  const CivilDate from{2026, 12, 1};
  const CivilDate to{2026, 12, 31};
  const CallHistory h =
      SumHistory(from, to, ReadHistoryDays(tree.Path(), from, to, "", 2026, &notes));
  EXPECT_TRUE(notes.empty());
  ASSERT_EQ(h.Days.size(), 31u);
  EXPECT_EQ(h.RecordedDays(), 30);
  // The constant is a day of the month counted from 1, while Days starts at 0.
  EXPECT_FALSE(h.Days[tools::kSampleMissingDay - 1].Recorded);

  int calls = 0;
  int minutes = 0;
  int dropped = 0;
  std::set<std::string> names;
  for (const tools::SampleDay& day : month) {
    const HistoryDay& got = h.Days[static_cast<size_t>(day.Day - 1)];
    int dayMinutes = 0;
    for (const SampleRecord& r : day.Records) {
      // Times are HHMM numbers, so they are turned into minutes of the day before subtracting:
      // 1431 becomes 871 and 1402 becomes 842, 29 apart.
      const int on = r.LogonTime / 100 * 60 + r.LogonTime % 100;
      const int off = r.LogoffTime / 100 * 60 + r.LogoffTime % 100;
      // A logoff earlier than the logon means the call ran past midnight: 2350 to 10 gives 10 +
      // 1440 - 1430 = 20. Equal times give 0, not a full day.
      dayMinutes += off >= on ? off - on : off + 1440 - on;
      dropped += r.Dropped ? 1 : 0;
      names.insert(r.UserName);
    }
    EXPECT_EQ(got.Totals.Calls, static_cast<int>(day.Records.size())) << day.Day;
    EXPECT_EQ(got.Totals.Minutes, dayMinutes) << day.Day;
    calls += static_cast<int>(day.Records.size());
    minutes += dayMinutes;
  }
  // The call count also stands for the timed calls, so this holds only while every generated call
  // has valid times. The hour sum below rests on the same condition.
  ExpectTotals(h.Total, calls, minutes, calls, dropped, static_cast<int>(names.size()), "month");
  int hours = 0;
  int weekdays = 0;
  int nodes = 0;
  int callers = 0;
  for (const CallTotals& t : h.Hours) hours += t.Calls;
  for (const CallTotals& t : h.Weekdays) weekdays += t.Calls;
  for (const HistoryNode& n : h.Nodes) nodes += n.Totals.Calls;
  for (const HistoryCaller& c : h.Callers) callers += c.Totals.Calls;
  EXPECT_EQ(hours, calls);
  EXPECT_EQ(weekdays, calls);
  EXPECT_EQ(nodes, calls);
  EXPECT_EQ(callers, calls);
  // The set compares names exactly, while the history joins spellings that differ in case, so the
  // sizes agree only if the sample spells each caller one way.
  EXPECT_EQ(h.Callers.size(), names.size());
  for (size_t i = 1; i < h.Callers.size(); ++i) {
    EXPECT_GE(h.Callers[i - 1].Totals.Calls, h.Callers[i].Totals.Calls);
  }
}

}  // namespace
}  // namespace visitlog::viewer
