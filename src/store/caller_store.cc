#include "store/caller_store.h"

namespace visitlog {

// Placeholder until the caller store lands.
int32_t OpenStoreForUpdate(int32_t, const BbsConfig&, const FileNames&, CallerStore*) { return 0; }
int32_t AppendCaller(const CallerRecord&, CallerStore* store) { return store->RunCount; }
void CloseStore(CallerStore*) {}
void OpenStoreForDisplay(CallerStore*) {}
CallerRecord ReadNextCaller(CallerStore*) { return CallerRecord{}; }
void CloseStoreForDisplay(CallerStore*) {}

}  // namespace visitlog
