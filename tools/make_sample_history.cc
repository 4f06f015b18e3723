// make_sample_history: writes a month of kept days into an archive
// directory, for looking at the call history without a board's months of
// calls (sample_history.h tells the calls).
//
//   make_sample_history <dir> [YYYY-MM]
//
// The month is December 2026 unless given. Prints the files' count.
#include <cstdio>
#include <string>

#include "sample_history.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: make_sample_history DIR [YYYY-MM]\n");
    return 2;
  }
  int year = 2026;
  int month = 12;
  if (argc == 3 && (std::sscanf(argv[2], "%d-%d", &year, &month) != 2 || month < 1 || month > 12 ||
                    year < 1900 || year > 2099)) {
    std::fprintf(stderr, "make_sample_history: give the month as YYYY-MM\n");
    return 2;
  }
  const auto days = visitlog::tools::SampleMonth(year, month);
  visitlog::tools::WriteSampleArchive(argv[1], days);
  std::printf("%zu days written to %s\n", days.size(), argv[1]);
  return 0;
}
