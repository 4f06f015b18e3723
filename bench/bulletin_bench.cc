// The bulletin writer on a large day: a caller store of many records (one
// million by default) listed into the display file, against a baseline that
// only reads the store and writes lines of the same size with buffered I/O.
//
//   bulletin_bench [records]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/file_names.h"
#include "board/calendar.h"
#include "bulletin/caller_lines.h"
#include "bulletin/display_file.h"
#include "bulletin/statistics.h"
#include "console/progress.h"
#include "current_directory.h"
#include "platform/console.h"
#include "run/run_sequence.h"
#include "sample_board.h"
#include "store/caller_store.h"
#include "temp_tree.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  // A steady clock is not moved by changes to the system time, and a duration of double keeps the
  // fraction of a second.
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Reads the store in 64 KiB pieces and writes one formatted line per record
// through stdio: the cost of the job without the program's own machinery.
double Baseline(const std::string& storePath, const std::string& outPath) {
  auto start = std::chrono::steady_clock::now();
  FILE* in = std::fopen(storePath.c_str(), "rb");
  FILE* out = std::fopen(outPath.c_str(), "wb");
  // 851 records of 77 bytes make 65,527 bytes, the most whole records that fit in 64 KiB. A full
  // read therefore ends on a record boundary, and no record is split between two passes of the
  // loop.
  std::vector<unsigned char> buffer(77 * 851);
  // Steps over the 12-byte header. The loop below runs to the end of the file and does not use a
  // record count.
  if (std::fread(buffer.data(), 1, 12, in) != 12) return 0;
  size_t got;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) {
    for (size_t at = 0; at + 77 <= got; at += 77) {
      const unsigned char* r = &buffer[at];
      // Two-byte fields are stored low byte first: bytes 0x2C 0x01 give 44 + 256 = 300.
      int node = r[0] | r[1] << 8;
      int logon = r[2] | r[3] << 8;
      int logoff = r[4] | r[5] << 8;
      int speed = r[71] | r[72] << 8;
      int calls = r[75] | r[76] << 8;
      // Times are hour * 100 + minute, so 1305 prints as 13:05. The precisions in %.20s and %.19s
      // bound the text read, since the fields in the record need not end in a zero byte.
      std::fprintf(out,
                   "  @07@%2d:%02d %2d:%02d @03@%3d  @0E@%.20s @0A@%.19s @0F@%5d/EC@0A@%5d "
                   "@0B@%3d\r\n",
                   logon / 100, logon % 100, logoff / 100, logoff % 100, logoff - logon,
                   reinterpret_cast<const char*>(r + 6), reinterpret_cast<const char*>(r + 31),
                   speed, calls, node);
    }
  }
  // Closing writes out what stdio still buffers, so it has to come before the time is taken.
  std::fclose(in);
  std::fclose(out);
  return Seconds(start);
}

// Only the store's read side: every record read and decoded.
double ReadOnly(const visitlog::BbsConfig& config, const visitlog::FileNames& names,
                int32_t dayKey) {
  using namespace visitlog;
  auto start = std::chrono::steady_clock::now();
  CallerStore store;
  OpenStoreForUpdate(dayKey, config, names, &store);
  CloseStore(&store);
  OpenStoreForDisplay(&store);
  int64_t sum = 0;
  for (int32_t k = 0; k < store.RunCount; ++k) sum += ReadNextCaller(&store).Node;
  CloseStoreForDisplay(&store);
  double seconds = Seconds(start);
  // Using the sum keeps the compiler from treating the decoded values as unused. At most it prints
  // an empty line.
  if (sum == 42) std::printf("\n");
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace visitlog;
  int records = argc > 1 ? std::atoi(argv[1]) : 1000000;
  tools::TempTree tree("visitlog-bench");
  tools::SampleBoard board = tools::BuildSampleBoard(tree.Path(), tools::SampleBoardSetup{});
  std::vector<tools::SampleRecord> sample;
  sample.reserve(static_cast<size_t>(records));
  for (int i = 0; i < records; ++i) {
    tools::SampleRecord r;
    r.Node = 1 + i % 250;
    // Logons fall on the hour from 8:00 to 19:00 and logoffs 5 to 54 minutes later, so the minutes
    // never pass 59. Record 49 gets 900 and 954.
    r.LogonTime = static_cast<int>(800 + (i % 12) * 100);
    r.LogoffTime = r.LogonTime + 5 + i % 50;
    r.UserName = "Caller " + std::to_string(i);
    r.Speed = (i % 5) * 4800;
    r.CallCount = i % 1000;
    sample.push_back(r);
  }
  // The same day as the BuildCalendarDate(1992, 3, 15) given to the header below; change both
  // together.
  constexpr int32_t kDayKey = 920315;
  tools::WriteFileBytes(board.StorePath(), tools::StoreBytes(kDayKey, sample));
  // The paths in config are relative to the node's directory, so this comes before the files are
  // opened.
  tools::CurrentDirectory inNode(board.NodeDir(1));

  std::string console;
  ConsoleCaptureForTest(&console, false);
  SetQuietMode(false);
  FileNames names = LoadFileNames();
  BbsConfig config;
  config.BoardName = "Sample Board";
  config.SysopName = "SAM SYSOP";
  config.DataPath = ".\\..\\..\\DATA\\";
  config.NodeNumber = 1;
  config.DisplayDir = ".\\..\\..\\DISPLAY\\C0\\";
  RunOptions options;
  options.DisplayName = "TODAY";
  options.IncludeLocal = true;
  ExclusionList exclusions;
  // The name is padded to 25 characters (13 + 12), the width of the record's name field. No sample
  // caller bears it, so the list is not empty yet names nobody in the store.
  exclusions.Entries[0] = std::string("U:TROUBLE MAKER") + std::string(12, ' ');
  exclusions.Count = 1;
  LocalDateTime now;
  // Later than every sample logoff, the last of which is 19:54.
  now.Hour = 23;
  now.Minute = 59;

  // Building the sample and writing the store are left out of the time.
  auto start = std::chrono::steady_clock::now();
  CallerStore store;
  OpenStoreForUpdate(kDayKey, config, names, &store);
  DisplayFile display;
  BeginDisplay(options, config, &store, &display);
  WriteDisplayHeader(config, BuildCalendarDate(1992, 3, 15), &display);
  ListingTotals totals = ListCallers(store.RunCount, options, config, exclusions, &store, &display);
  WriteStatistics(totals, options, now, names, &store, &display);
  double listing = Seconds(start);

  std::string displayPath = board.DisplayDir(0) + "/TODAY.BBS";
  std::string bytes = tools::ReadFileBytes(displayPath);
  double baseline = Baseline(board.StorePath(), tree.Join("baseline.txt"));
  double readOnly = ReadOnly(config, names, kDayKey);
  std::printf("records %d, listed %d, display file %zu bytes, console output %zu bytes\n", records,
              totals.Calls, bytes.size(), console.size());
  std::printf(
      "bulletin writer %.3f s; store reads alone %.3f s; baseline (stdio: read the "
      "store, fprintf each line) %.3f s; ratio to baseline %.2f\n",
      listing, readOnly, baseline, listing / baseline);
  // Ends the capture while the string it was given still exists.
  ConsoleCaptureForTest(nullptr, false);
  return 0;
}
