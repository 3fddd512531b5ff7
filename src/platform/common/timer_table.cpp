/*
 * Keeps the timers in an unsorted vector and scans it for due times. Set leaves one entry per id,
 * NextDue gives the earliest tick, and TakeDue hands out one due timer a call, so several due at
 * once take several calls.
 */
#include "platform/common/timer_table.h"

#include <algorithm>

namespace twd3 {

void TimerTable::Set(int id, uint32_t periodMs, uint64_t now) {
  // Never zero, which the division in TakeDue relies on.
  uint64_t period = std::max(periodMs, kMinPeriodMs);
  for (Timer& t : timers_) {
    if (t.id == id) {
      t.period = period;
      t.due = now + period;
      return;
    }
  }
  timers_.push_back({id, period, now + period});
}

void TimerTable::Kill(int id) {
  std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
}

bool TimerTable::Running(int id) const {
  return std::any_of(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
}

std::optional<uint64_t> TimerTable::NextDue() const {
  std::optional<uint64_t> next;
  for (const Timer& t : timers_) {
    if (!next || t.due < *next) next = t.due;
  }
  return next;
}

std::optional<int> TimerTable::TakeDue(uint64_t now) {
  Timer* pick = nullptr;
  for (Timer& t : timers_) {
    if (t.due > now) continue;
    if (pick == nullptr || t.due < pick->due || (t.due == pick->due && t.id < pick->id)) pick = &t;
  }
  if (pick == nullptr) return std::nullopt;
  // With due 100, period 50 and now 230 this adds (130 / 50 + 1) * 50 = 150, so the next tick is
  // 250.
  pick->due += ((now - pick->due) / pick->period + 1) * pick->period;
  return pick->id;
}

}  // namespace twd3
