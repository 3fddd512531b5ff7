#pragma once

#include <cstdint>

#include "platform/host.h"

namespace twd3 {

// Transitions and effects end with this pause, once the last frame is on the window.
inline constexpr uint32_t kClosingPauseMs = 10;

// One step of a transition or effect, timed from its start on the host's millisecond clock. The
// waits go through Host::Sleep, so that the virtual clock of the headless host moves with them.
class StepClock {
 public:
  explicit StepClock(Host& host) : host_(host), start_(host.NowMs()) {}

  uint32_t Elapsed() { return host_.NowMs() - start_; }

  // Until strictly more than `ms` have passed since the step began.
  void WaitMoreThan(uint32_t ms) {
    for (uint32_t e = Elapsed(); e <= ms; e = Elapsed()) host_.Sleep(ms - e + 1);
  }

  // Until the clock shows another millisecond than when the step began.
  void WaitForTick() {
    while (host_.NowMs() == start_) host_.Sleep(1);
  }

 private:
  Host& host_;
  uint32_t start_;
};

}  // namespace twd3
