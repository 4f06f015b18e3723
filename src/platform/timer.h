// The one timed event of the program: a handler run once a second. It is
// never run inside a step: the program serves it at its step boundaries
// (ServeTimerEvents), between records and during pauses.
#pragma once

namespace visitlog {

using TimerHandler = void (*)();

// Switches the event on; the first run is due one second from now.
void ArmTimer(TimerHandler handler);
void DisarmTimer();
bool TimerArmed();
// True when the event is armed and ServeTimerEvents would run it now (so a
// step can bring its output up to date before the event may end the run).
bool TimerDue();
// Runs the handler once when at least a second has passed since its last run.
void ServeTimerEvents();
// The same at `now`, a monotonic time the caller has just read (one clock
// read serves the timer and the screen's refresh).
void ServeTimerEvents(double now);

}  // namespace visitlog
