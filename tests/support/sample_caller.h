// The unit tests' sample caller, John Doe of Springfield, IL, who called
// node 1 from 14:02 to 14:31 at 14400 with error correction, for the 12th
// time, user text REGULAR: as the program holds a stored call. It is made
// from the store image's sample record (store_image.h), so the record a test
// writes into a store and the one it expects back say the same.
#pragma once

#include <cstdint>

#include "store/store_format.h"
#include "store_image.h"

namespace visitlog::test_support {

inline CallerRecord SampleCallerRecord(const tools::SampleRecord& sample = {}) {
  CallerRecord record;
  record.Node = static_cast<int16_t>(sample.Node);
  record.LogonTime = static_cast<int16_t>(sample.LogonTime);
  record.LogoffTime = static_cast<int16_t>(sample.LogoffTime);
  record.UserName = sample.UserName;
  record.From = sample.From;
  record.UserTag = sample.UserTag;
  record.Speed = static_cast<int16_t>(sample.Speed);
  record.EcFlag = sample.EcFlag;
  record.CarrierFlag = sample.Dropped ? kCarrierDropped : 0;
  record.CallCount = static_cast<int16_t>(sample.CallCount);
  return record;
}

}  // namespace visitlog::test_support
