#include "platform/timer.h"

#include "platform/clock.h"

namespace visitlog {

namespace {

TimerHandler armedHandler = nullptr;
double nextDue = 0;

}  // namespace

void ArmTimer(TimerHandler handler) {
  armedHandler = handler;
  nextDue = MonotonicSeconds() + 1.0;
}

void DisarmTimer() {
  armedHandler = nullptr;
}

bool TimerArmed() {
  return armedHandler != nullptr;
}

bool TimerDue() {
  return armedHandler != nullptr && MonotonicSeconds() >= nextDue;
}

void ServeTimerEvents() {
  if (armedHandler == nullptr) return;
  ServeTimerEvents(MonotonicSeconds());
}

void ServeTimerEvents(double now) {
  if (armedHandler == nullptr || now < nextDue) return;
  // One run per second however long the step took: keys are taken one a second.
  nextDue = now + 1.0;
  armedHandler();
}

}  // namespace visitlog
