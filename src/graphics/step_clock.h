#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace twd3 {

// Transitions and effects end with this pause, once the last frame is on the window.
inline constexpr uint32_t kClosingPauseMs = 10;

// One step of a transition or effect, timed from its start on the host's millisecond clock. The
// waits go through HostClock::Sleep, so that the virtual clock of the headless host moves with
// them.
class StepClock {
 public:
  explicit StepClock(HostClock& clock) : clock_(clock), start_(clock.NowMs()) {}

  uint32_t Elapsed() { return clock_.NowMs() - start_; }

  // Until strictly more than `ms` have passed since the step began.
  void WaitMoreThan(uint32_t ms) {
    for (uint32_t e = Elapsed(); e <= ms; e = Elapsed()) clock_.Sleep(ms - e + 1);
  }

  // Until the clock shows another millisecond than when the step began.
  void WaitForTick() {
    while (clock_.NowMs() == start_) clock_.Sleep(1);
  }

 private:
  HostClock& clock_;
  uint32_t start_;
};

}  // namespace twd3
