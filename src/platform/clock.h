#pragma once

#include <cstdint>
#include <string>

namespace twd3 {

// The clock and the window timers: the real one in the window, a virtual one headless.
class HostClock {
 public:
  virtual ~HostClock() = default;

  // Milliseconds since start (wraps like a 32-bit millisecond counter).
  virtual uint32_t NowMs() = 0;
  // What the scenario's random numbers are seeded with at every engine reset: the wall time in
  // the window, a fixed number headless so that routes replay exactly.
  virtual uint32_t RandomSeed() = 0;
  // A wait inside a handler (glyph pause, transitions): no engine message is delivered meanwhile.
  virtual void Sleep(uint32_t ms) = 0;

  // Window timers. Setting a running timer restarts it with the new period.
  virtual void SetTimer(int id, uint32_t periodMs) = 0;
  virtual void KillTimer(int id) = 0;

  // The local date and time as a player reads it ("2026/12/15 23:45"), for the slots.
  virtual std::string LocalTimeText() { return {}; }
};

}  // namespace twd3
