#include "board/bbs_config.h"

#include <array>

#include "base/guarded_file.h"
#include "base/text_rules.h"

namespace visitlog {

namespace {

// One length-prefixed text of MAKEWILD.DAT, read whole (length byte and all
// `capacity` characters), so a file that ends inside the field fails here.
std::string ReadConfigText(DosFile& file, int64_t offset, size_t capacity, int location,
                           std::string_view name) {
  std::array<uint8_t, 1 + makewild::kPathCapacity> field{};
  GuardedReadAt<Handler::ConfigurationRead>(location, name, file, offset,
                                            std::span<uint8_t>(field.data(), 1 + capacity));
  return DecodeLengthPrefixed(field.data(), capacity);
}

}  // namespace

BbsConfig ReadBbsConfig(const FileNames& names) {
  const std::string path = std::string(kHomePrefix) + names.ConfigFile;
  const std::string& name = names.ConfigFile;
  BbsConfig config;

  // Every failure of these two handlers ends the run, so nothing below runs
  // on a file that could not be read.
  TestAccess<Handler::ConfigurationOpen>(location::kConfigFirstOpen, location::kConfigFirstOpen,
                                         path, name);

  DosFile file;
  Guarded<Handler::ConfigurationRead>(location::kConfigSecondOpen, name, [&] {
    return OpenDosFile(path, ShareMode::ReadDenyNone, &file);
  });

  config.BoardName = ReadConfigText(file, makewild::kBoardNameOffset, makewild::kBoardNameCapacity,
                                    location::kConfigBoardName, name);
  std::string first = ReadConfigText(file, makewild::kFirstNameOffset, makewild::kNameCapacity,
                                     location::kConfigFirstName, name);
  std::string last = ReadConfigText(file, makewild::kLastNameOffset, makewild::kNameCapacity,
                                    location::kConfigLastName, name);
  config.DataPath = ReadConfigText(file, makewild::kDataPathOffset, makewild::kPathCapacity,
                                   location::kConfigDataPath, name);

  // Positioned reads have no separate positioning step; the node byte's read
  // carries its own location.
  uint8_t node = 0;
  GuardedReadAt<Handler::ConfigurationRead>(location::kConfigNodeByte, name, file,
                                            makewild::kNodeByteOffset,
                                            std::span<uint8_t>(&node, 1));
  std::array<uint8_t, 2> highest{};
  GuardedReadAt<Handler::ConfigurationRead>(location::kConfigHighestConference, name, file,
                                            makewild::kHighestConferenceOffset, highest);

  Guarded<Handler::ConfigurationRead>(location::kConfigClose, name,
                                      [&] { return CloseDosFile(&file); });

  // The blank stays even when both parts are empty.
  config.SysopName = UpperCase(first + " " + last);
  config.NodeNumber = node;
  config.HighestConference =
      static_cast<int16_t>(static_cast<uint16_t>(highest[0] | (highest[1] << 8)));
  return config;
}

std::string DecodeLengthPrefixed(const uint8_t* field, size_t capacity) {
  size_t length = field[0] < capacity ? field[0] : capacity;
  return std::string(reinterpret_cast<const char*>(field + 1), length);
}

}  // namespace visitlog
