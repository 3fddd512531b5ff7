#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace twd3 {

// Window timers on a 64-bit millisecond clock. A timer falls due on its period counted from the
// moment it was set; ticks missed while the program was busy are not made up, the next one stays
// on that rhythm, as window-system timers behave.
class TimerTable {
 public:
  // The window system's smallest period; shorter ones would turn the loop into a spin.
  static constexpr uint32_t kMinPeriodMs = 10;

  // Starts the timer, or restarts a running one with the new period.
  void Set(int id, uint32_t periodMs, uint64_t now);
  void Kill(int id);
  bool Running(int id) const;
  // The earliest time at which a timer falls due; nullopt when none runs.
  std::optional<uint64_t> NextDue() const;
  // The timer due at `now` that fell due first (the lower id on a tie), moved on to its next
  // tick after `now`; nullopt when none is due.
  std::optional<int> TakeDue(uint64_t now);

 private:
  struct Timer {
    int id;
    uint64_t period;
    uint64_t due;
  };
  std::vector<Timer> timers_;
};

}  // namespace twd3
