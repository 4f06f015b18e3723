// A month of kept days for tests, checks and demonstrations of the call
// history: the calls of each day from this file's own rules (callers, nodes,
// log-on hours and lengths that vary from day to day, calls over midnight,
// dropped carriers, one day of the month not kept), written as the archive
// keeps them: ARCHIVE/VLyymmdd.DAT, each a caller store of its day
// (store_image.h).
#pragma once

#include <string>
#include <vector>

#include "store_image.h"

namespace visitlog::tools {

struct SampleDay {
  int Year = 0;
  int Month = 0;
  int Day = 0;
  std::vector<SampleRecord> Records;
};

// The day of the month that is not kept.
inline constexpr int kSampleMissingDay = 13;

// Every day of the month but kSampleMissingDay, each with 2 to 8 calls.
std::vector<SampleDay> SampleMonth(int year, int month);
// "VL261222.DAT".
std::string SampleArchiveName(const SampleDay& day);
// Writes each day's file into `directory` (made when missing).
void WriteSampleArchive(const std::string& directory, const std::vector<SampleDay>& days);

}  // namespace visitlog::tools
