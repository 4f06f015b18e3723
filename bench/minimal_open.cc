// minimal_open <display-file>: the least a run on an empty store can cost.
// Started in a node's work directory like the program, it opens and closes
// the files a run opens (MAKEWILD.DAT, CONFDESC.DAT, VISITLOG.NOT, DOOR.SYS,
// ALLUSERS.DAT, the activity log, VISITLOG.DAT) and creates the display
// file, through plain C++ streams; run_bench sets the program beside it.
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const char* files[] = {
      "../../MAKEWILD.DAT",      "../../CONFDESC.DAT", "../../VISITLOG.NOT",     "DOOR.SYS",
      "../../DATA/ALLUSERS.DAT", "../../ACTIVITY.001", "../../DATA/VISITLOG.DAT"};
  int opened = 0;
  for (const char* name : files) {
    std::ifstream in(name, std::ios::binary);
    char byte = 0;
    if (in.get(byte)) ++opened;
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << "\r\n";
  return opened > 0 && out ? 0 : 1;
}
