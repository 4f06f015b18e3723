#include "console/progress.h"

#include "platform/console.h"
#include "run/error_handling.h"

namespace visitlog {

// Placeholder until the progress display lands.
namespace {
bool quiet = false;
}
void SetQuietMode(bool q) { quiet = q; }
bool QuietMode() { return quiet; }
void ResetPropeller() {}
void ShowQuietLine() {}
void PropellerStep() {}
void FinishPropeller() {}
void ShowProgress(int32_t, int32_t) {}
void ShowReadingValue(std::string_view) {}
void ShowLastProcessedValue(std::string_view) {}
void AbortCheck() {}
void EndRun() { EndTheRun(); }

}  // namespace visitlog
