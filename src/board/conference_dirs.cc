#include "board/conference_dirs.h"

#include <array>

#include "base/guarded_file.h"
#include "base/text_rules.h"

namespace visitlog {

namespace {

constexpr size_t kDirCapacity = 67;

std::string ReadDirText(DosFile& file, int64_t offset, int location, std::string_view name) {
  std::array<uint8_t, 1 + kDirCapacity> field{};
  GuardedReadAt<Handler::ConferenceFileRead>(location, name, file, offset, field);
  return DecodeLengthPrefixed(field.data(), kDirCapacity);
}

}  // namespace

void ReadConferenceDirs(int16_t conference, const FileNames& names, BbsConfig* config) {
  const std::string path = std::string(kHomePrefix) + names.ConferenceFile;
  const std::string& name = names.ConferenceFile;
  // 600 000 for conference 1000: beyond 16 bits.
  const int64_t start = confdesc::kRecordLength * int64_t{conference};

  TestAccess<Handler::ConferenceFileOpen>(location::kConferenceFirstOpen,
                                          location::kConferenceFirstOpen, path, name);

  DosFile file;
  Guarded<Handler::ConferenceFileRead>(location::kConferenceSecondOpen, name, [&] {
    return OpenDosFile(path, ShareMode::ReadDenyNone, &file);
  });
  // A file too short for this conference fails here with 62 and ends the
  // run: writing the display file into the node's directory would be worse.
  std::string bulletin = ReadDirText(file, start + confdesc::kBulletinDirOffset,
                                     location::kConferenceBulletinDir, name);
  std::string display =
      ReadDirText(file, start + confdesc::kDisplayDirOffset, location::kConferenceDisplayDir, name);
  Guarded<Handler::ConferenceFileRead>(location::kConferenceClose, name,
                                       [&] { return CloseDosFile(&file); });

  config->BulletinDir = bulletin;
  config->DisplayDir = display;
}

void ResolveNodeNumber(const char* wcnodeid, BbsConfig* config) {
  double number = NumberFromText(wcnodeid == nullptr ? "" : wcnodeid);
  // Values beyond the 16-bit range are held at its nearest end.
  if (number != 0) config->NodeNumber = RoundToInt16(number);
}

}  // namespace visitlog
