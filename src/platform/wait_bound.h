// The one bound on a run's waiting for other processes: every pause the run
// makes because another process has what it needs (a lease being broken, a
// file held in a share mode or under a lock, the run log's lock) counts
// against it, whatever step makes it. Once the run has waited
// kWaitBoundSeconds in all, no step waits any more: what is still held is
// treated as a file that stayed held, and reported as such.
#pragma once

namespace visitlog {

// Above the longest lease break the kernel allows (45 seconds by default),
// with room for the few seconds of repeated attempts at a held file.
inline constexpr double kWaitBoundSeconds = 60;

// Starts a run's waiting afresh: nothing waited yet.
void StartWaitBound();
// Pauses `seconds` (less when less is left of the bound) for another
// process and counts the pause against the bound; false, without pausing,
// once the bound is used up.
bool PauseForOthers(double seconds);
// The seconds the run has paused for other processes so far.
double SecondsWaitedForOthers();

}  // namespace visitlog
