// FileNames: the program's built-in file names and its two carrier-loss
// texts, and the program's title. The bare names are also what the failure
// reports show.
#pragma once

#include <string>
#include <string_view>

namespace visitlog {

struct FileNames {
  std::string ConfigFile;          // board home directory
  std::string ConferenceFile;      // board home directory
  std::string UserFile;            // BbsConfig.DataPath + name
  std::string DropFile;            // current directory
  std::string StoreFile;           // BbsConfig.DataPath + name
  std::string ExclusionFile;       // board home directory
  std::string ActivityLog;         // board home directory, + "." + node extension
  std::string CarrierLossLine;     // a text the activity log holds after a dropped carrier
  std::string DroppedCarrierText;  // shown in the "from" column under -p
};

// Returns the built-in constants, the same for every run; nothing is read
// from a file. The step keeps the name it has in the run sequence.
FileNames LoadFileNames();

// The board home directory as seen from a node's work directory.
inline constexpr std::string_view kHomePrefix = ".\\..\\..\\";
// The current directory, as DOOR.SYS is opened.
inline constexpr std::string_view kCurrentPrefix = ".\\";

inline constexpr std::string_view kTitleText = "VISITLOG version 3.36";
inline constexpr std::string_view kNoticeText = "the day's callers of a multi-node Wildcat! board";

}  // namespace visitlog
