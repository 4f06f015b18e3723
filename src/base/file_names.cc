/*
 * Fills a FileNames value with fixed names that carry no directory; ACTIVITY also lacks the node
 * extension its path needs.
 */
#include "base/file_names.h"

namespace visitlog {

FileNames LoadFileNames() {
  FileNames names;
  names.ConfigFile = "MAKEWILD.DAT";
  names.ConferenceFile = "CONFDESC.DAT";
  names.UserFile = "ALLUSERS.DAT";
  names.DropFile = "DOOR.SYS";
  names.StoreFile = "VISITLOG.DAT";
  names.ExclusionFile = "VISITLOG.NOT";
  names.ActivityLog = "ACTIVITY";
  names.CarrierLossLine = "Off by DROPPING CARRIER.";
  names.DroppedCarrierText = "DROPPED CARRIER";
  return names;
}

}  // namespace visitlog
