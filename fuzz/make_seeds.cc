// make_seeds <dir>: writes the seed corpora of the fuzz harnesses under
// <dir>/<harness>/, made from the sample board's own builders, so the seeds
// follow the board files' layouts without copies of them in the repository.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sample_board.h"
#include "temp_tree.h"

using namespace visitlog::tools;

namespace {

// The harness name picks the subdirectory and the seed name the file in it, so two seeds of one
// harness need different names. A plain literal passed as bytes ends at its first NUL; seeds with
// NULs inside are built as std::string with an explicit length.
void Seed(const std::string& dir, const std::string& harness, const std::string& name,
          const std::string& bytes) {
  MakeDirectories(dir + "/" + harness);
  WriteFileBytes(dir + "/" + harness + "/" + name, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds <dir>\n");
    return 2;
  }
  const std::string dir = argv[1];
  // The same date that store_fuzz builds its calendar from. The two must move together, or the
  // stores seeded as today's would no longer be of the harness's current day.
  const int32_t today = DayKeyOf(2026, 12, 22);

  for (const char* line :
       {"TODAY", "TODAY -c:0", "CALLERS /b -c:2 -k -l -p -q -r -s", "today /d -C:1 -q", "A B",
        "-c:99999 X", "?", "TOO -q -q", "NAME.BBS /b /d", "X -c:1 -c:2 -k -l -p -q -r -s /b a b"}) {
    // Static, so the number carries over from one pass of the loop to the next: the ten lines
    // become line0 to line9.
    static int n = 0;
    Seed(dir, "command_line_fuzz", "line" + std::to_string(n++), line);
  }

  // The edits to this caller add up: "no_name" still has the late logoff, zero speed and empty Ec
  // of "local". "short" starts from a fresh SampleCaller instead.
  SampleCaller caller;
  Seed(dir, "door_sys_fuzz", "sample", DoorSysText(caller));
  caller.Name = "JEAN-PAUL O'NEIL";
  caller.Logoff = "23:59";
  caller.Speed = 0;
  caller.Ec = "";
  Seed(dir, "door_sys_fuzz", "local", DoorSysText(caller));
  caller.Name = "";
  Seed(dir, "door_sys_fuzz", "no_name", DoorSysText(caller));
  Seed(dir, "door_sys_fuzz", "short", DoorSysText(SampleCaller()).substr(0, 200));
  // Control bytes in the name and the town, as an attacker would send them.
  SampleCaller hostile;
  hostile.Name = "\x1b[2J\x1b]0;PWN\x07";
  // The length is given because of the NUL in the middle, where a plain literal would end after
  // seven bytes.
  hostile.From = std::string("Town\x08\x08\x7f\x00\x1b[5m\x0c", 14);
  Seed(dir, "door_sys_fuzz", "control_bytes", DoorSysText(hostile));
  // Time lines that are not times of day.
  const char* badTimes[][2] = {
      {"25:99", "99:99"}, {"-1:-5", "14:75"}, {"", "1:2"}, {"23:59", "24:00"}};
  int timeSeed = 0;
  for (const auto& times : badTimes) {
    SampleCaller damaged;
    damaged.Logon = times[0];
    damaged.Logoff = times[1];
    Seed(dir, "door_sys_fuzz", "bad_times" + std::to_string(timeSeed++), DoorSysText(damaged));
  }

  SampleBoardSetup setup;
  Seed(dir, "makewild_fuzz", "sample", MakewildBytes(setup, ".\\..\\..\\DATA\\"));
  // The setup is changed in place, so "short" below is cut from a file with these same two values.
  setup.HighestConference = 1000;
  setup.DefaultNode = 255;
  Seed(dir, "makewild_fuzz", "many", MakewildBytes(setup, "C:\\WC\\DATA\\"));
  Seed(dir, "makewild_fuzz", "short", MakewildBytes(setup, "").substr(0, 800));

  std::vector<std::string> bulletins = {".\\..\\..\\BULLETIN\\C0\\", ".\\..\\..\\BULLETIN\\C1\\",
                                        ".\\..\\..\\BULLETIN\\C2\\"};
  std::vector<std::string> displays = {".\\..\\..\\DISPLAY\\C0\\", ".\\..\\..\\DISPLAY\\C1\\",
                                       ".\\..\\..\\DISPLAY\\C2\\"};
  Seed(dir, "confdesc_fuzz", "sample", ConfdescBytes(3, bulletins, displays));
  // The harness looks up conferences 0 to 3, so with this file all but the first lie past its
  // records.
  Seed(dir, "confdesc_fuzz", "one", ConfdescBytes(1, {bulletins[0]}, {displays[0]}));

  // The first two bytes are the highest conference (little-endian).
  Seed(dir, "allusers_fuzz", "sample",
       std::string("\x02\x00", 2) + AllusersBytes({"SYSOP", "REGULAR", "GUEST"}, 2));
  // 0xe8 + 0x03 * 256 = 1000, the same highest conference the records are built for; the two must
  // agree for the lookups to land on record starts.
  Seed(dir, "allusers_fuzz", "wide",
       std::string("\xe8\x03", 2) + AllusersBytes({"A", "0123456789ABC"}, 1000));

  SampleBoardSetup sampleSetup;
  Seed(dir, "exclusion_list_fuzz", "sample", sampleSetup.ExclusionList);
  Seed(dir, "exclusion_list_fuzz", "kinds",
       "P:REGULAR\r\nu:  john doe\r\nN:3\r\n\r\n; note\r\nN:12\nP:\x1a tail");
  Seed(dir, "exclusion_list_fuzz", "utf8",
       "; kept out\r\nU:J\xc3\xbcrgen M\xc3\xbcller\r\nU:\xc5\x81ukasz\r\nN:3\r\n");
  // The harness tests its list against TROUBLE MAKER with tag REGULAR, so the name here differs
  // from that record's only in case.
  Seed(dir, "exclusion_list_fuzz", "utf8-mark", "\xef\xbb\xbfu:trouble maker\r\nP:REGULAR\r\n");
  // The literal is split before the 3 because \0 followed by a digit would be read as one octal
  // escape, \03. The length, 24, counts every byte including the NULs.
  Seed(dir, "exclusion_list_fuzz", "utf16le",
       std::string("\xff\xfeU\0:\0\xfc\0\r\0\n\0N\0:\0"
                   "3\0\n\0=\xd8\0\xde",
                   24));
  Seed(dir, "exclusion_list_fuzz", "utf16be",
       std::string("\xfe\xff\0U\0:\0\xc4\0\r\0P\0:\0G\xd8=", 18));

  SampleRecord record;
  std::vector<SampleRecord> records(3, record);
  records[1].Node = 2;
  records[1].Speed = 0;
  records[1].Dropped = true;
  records[2].UserName = "Sam Sysop";
  // A call across midnight: 23:50 to 00:10, so the logoff figure is smaller than the logon.
  records[2].LogonTime = 2350;
  records[2].LogoffTime = 10;
  Seed(dir, "store_fuzz", "today", StoreBytes(today, records));
  Seed(dir, "store_fuzz", "empty_today", StoreBytes(today, {}));
  Seed(dir, "store_fuzz", "yesterday", StoreBytes(DayKeyOf(2026, 12, 21), records));
  Seed(dir, "store_fuzz", "old_version", StoreBytes(today, records, "3.20"));
  // Cut to 119 bytes after the whole store is built, so the header is still the one written for
  // all three records.
  Seed(dir, "store_fuzz", "cut", StoreBytes(today, records).substr(0, 12 + 77 + 30));
  // Damaged records: control bytes that would cut the bulletin's lines or
  // reach callers' terminals, and times that are not times of day.
  std::vector<SampleRecord> damaged(4, record);
  damaged[0].UserName = "Cut\r\nLine\x1a\x1b[2J";
  damaged[0].From = std::string("a\rb\nc\x1a\x07\x00", 8);
  // The two ends of the signed 16-bit range: their difference, 65535, does not fit in 16 bits.
  damaged[1].LogonTime = -32768;
  damaged[1].LogoffTime = 32767;
  // 1299 has 99 as its minutes, while 1300 is a real time just one higher.
  damaged[2].LogonTime = 1299;
  damaged[2].LogoffTime = 1300;
  damaged[3].LogonTime = 2400;
  damaged[3].LogoffTime = -5;
  Seed(dir, "store_fuzz", "damaged_records", StoreBytes(today, damaged));
  // Counts the file cannot hold, and the next day's store (a node whose
  // clock is past midnight already).
  Seed(dir, "store_fuzz", "negative_count", StoreBytes(today, records, "3.30", -1));
  // The last argument sets the header's count apart from the three records that follow it.
  Seed(dir, "store_fuzz", "count_too_large", StoreBytes(today, records, "3.30", 1000000));
  Seed(dir, "store_fuzz", "next_day", StoreBytes(DayKeyOf(2026, 12, 23), records));

  // This seed is optional: with the variable unset or the file absent it is left out without a
  // message, and the exit status is still 0.
  const char* golden = std::getenv("VISITLOG_GOLDEN_BBS");
  if (golden != nullptr && FileExists(golden)) {
    Seed(dir, "bbs_reader_fuzz", "sample", ReadFileBytes(golden));
  }
  Seed(dir, "bbs_reader_fuzz", "codes",
       "@CLS@@1F@Title@07@\r\n@0e@yellow @xy@ @@ @FOO@ @PAUSE@@NOSTOP@@nopause@\r\nbare\rlf\n"
       "\xc4\xcd\xb3 end");
  return 0;
}
