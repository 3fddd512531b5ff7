#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "save/save_record.h"
#include "save/slot_card.h"

namespace twd3 {

// The last save point and the slot menu.
struct SaveState {
  static constexpr int kMenuSlots = 5;

  // The record of the last save point, LF line ends; empty until the first one.
  std::string saveRecord;
  // Rollback's memory: the records of the last save points, oldest first, the newest being
  // saveRecord's.
  static constexpr size_t kRollbackDepth = 100;
  std::deque<std::string> history;
  // The player has gone past a text wait or a choice since the newest of them was taken: the
  // next save point is a page of its own, not a later point of the same one.
  bool waitPassed = false;
  // The fields of the next save point, kept so that taking one reuses their storage.
  SaveRecord scratch;

  // 1 while the slot menu loads, 0 while it saves.
  int32_t slotMenuIsLoad = 0;
  // Which of the slot files 0 to 4 could be read when the menu opened.
  std::array<int32_t, kMenuSlots> slotExists{};
  int32_t savedWindowDimmed = 0;
  // With the player's rich slots: the screen at the last save point, small, and the cards of
  // slots 0 to 4 as the menu read them when it opened.
  Picture savePointPicture;
  std::array<SlotCard, kMenuSlots> cards;
};

}  // namespace twd3
