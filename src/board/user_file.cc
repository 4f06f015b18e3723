#include "board/user_file.h"

#include <array>

#include "base/guarded_file.h"

namespace visitlog {

int64_t UserRecordStart(int32_t recordNumber, int16_t highestConference) {
  // In 64 bits: 4 x HighestConference no longer fits in 16 bits above 8191,
  // and large record numbers overflow 32 bits.
  const int64_t recordLength = allusers::kBaseRecordLength + 4 * int64_t{highestConference};
  return int64_t{recordNumber} * recordLength;
}

std::string ReadUserTag(int32_t recordNumber, const BbsConfig& config, const FileNames& names) {
  const std::string path = config.DataPath + names.UserFile;
  const std::string& name = names.UserFile;
  const int64_t start = UserRecordStart(recordNumber, config.HighestConference);

  // The user-file handler retries 70 and adds to the shared counter; its
  // group does not reset the counter.
  TestAccess<Handler::UserFile>(location::kUserFileFirstOpen, location::kUserFileFirstClose, path,
                                name);

  DosFile file;
  Guarded<Handler::UserFile>(location::kUserFileSecondOpen, name,
                             [&] { return OpenDosFile(path, ShareMode::ReadDenyNone, &file); });
  std::array<uint8_t, allusers::kBaseRecordLength> record{};
  size_t got = 0;
  // A record before the start (a negative record number) is beyond the file
  // as much as one after its end.
  if (start >= 0) {
    Guarded<Handler::UserFile>(location::kUserFileRead, name,
                               [&] { return ReadAt(file, start, record, &got); });
  }
  Guarded<Handler::UserFile>(location::kUserFileClose, name, [&] { return CloseDosFile(&file); });

  // A record number the user file does not hold (wholly or partly beyond its
  // end) gives an empty text, so that the call is still recorded.
  if (got < record.size()) return {};
  return DecodeLengthPrefixed(record.data() + allusers::kTagOffset, allusers::kTagCapacity);
}

}  // namespace visitlog
