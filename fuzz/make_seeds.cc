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
  const int32_t today = DayKeyOf(2026, 12, 22);

  for (const char* line :
       {"TODAY", "TODAY -c:0", "CALLERS /b -c:2 -k -l -p -q -r -s", "today /d -C:1 -q", "A B",
        "-c:99999 X", "?", "TOO -q -q", "NAME.BBS /b /d", "X -c:1 -c:2 -k -l -p -q -r -s /b a b"}) {
    static int n = 0;
    Seed(dir, "command_line_fuzz", "line" + std::to_string(n++), line);
  }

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

  SampleBoardSetup setup;
  Seed(dir, "makewild_fuzz", "sample", MakewildBytes(setup, ".\\..\\..\\DATA\\"));
  setup.HighestConference = 1000;
  setup.DefaultNode = 255;
  Seed(dir, "makewild_fuzz", "many", MakewildBytes(setup, "C:\\WC\\DATA\\"));
  Seed(dir, "makewild_fuzz", "short", MakewildBytes(setup, "").substr(0, 800));

  std::vector<std::string> bulletins = {".\\..\\..\\BULLETIN\\C0\\", ".\\..\\..\\BULLETIN\\C1\\",
                                        ".\\..\\..\\BULLETIN\\C2\\"};
  std::vector<std::string> displays = {".\\..\\..\\DISPLAY\\C0\\", ".\\..\\..\\DISPLAY\\C1\\",
                                       ".\\..\\..\\DISPLAY\\C2\\"};
  Seed(dir, "confdesc_fuzz", "sample", ConfdescBytes(3, bulletins, displays));
  Seed(dir, "confdesc_fuzz", "one", ConfdescBytes(1, {bulletins[0]}, {displays[0]}));

  // The first two bytes are the highest conference (little-endian).
  Seed(dir, "allusers_fuzz", "sample",
       std::string("\x02\x00", 2) + AllusersBytes({"SYSOP", "REGULAR", "GUEST"}, 2));
  Seed(dir, "allusers_fuzz", "wide",
       std::string("\xe8\x03", 2) + AllusersBytes({"A", "0123456789ABC"}, 1000));

  SampleBoardSetup sampleSetup;
  Seed(dir, "exclusion_list_fuzz", "sample", sampleSetup.ExclusionList);
  Seed(dir, "exclusion_list_fuzz", "kinds",
       "P:REGULAR\r\nu:  john doe\r\nN:3\r\n\r\n; note\r\nN:12\nP:\x1a tail");

  SampleRecord record;
  std::vector<SampleRecord> records(3, record);
  records[1].Node = 2;
  records[1].Speed = 0;
  records[1].Dropped = true;
  records[2].UserName = "Sam Sysop";
  records[2].LogonTime = 2350;
  records[2].LogoffTime = 10;
  Seed(dir, "store_fuzz", "today", StoreBytes(today, records));
  Seed(dir, "store_fuzz", "empty_today", StoreBytes(today, {}));
  Seed(dir, "store_fuzz", "yesterday", StoreBytes(DayKeyOf(2026, 12, 21), records));
  Seed(dir, "store_fuzz", "old_version", StoreBytes(today, records, "3.20"));
  Seed(dir, "store_fuzz", "cut", StoreBytes(today, records).substr(0, 12 + 77 + 30));

  const char* golden = std::getenv("VISITLOG_GOLDEN_BBS");
  if (golden != nullptr && FileExists(golden)) {
    Seed(dir, "bbs_reader_fuzz", "sample", ReadFileBytes(golden));
  }
  Seed(dir, "bbs_reader_fuzz", "codes",
       "@CLS@@1F@Title@07@\r\n@0e@yellow @xy@ @@ @FOO@ @PAUSE@@NOSTOP@@nopause@\r\nbare\rlf\n"
       "\xc4\xcd\xb3 end");
  return 0;
}
