#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "formats/picture.h"

namespace twd3 {

// What the slot menu shows of a slot beyond its row, when the player has asked for it: when the
// slot was saved and a small picture of the screen at its save point. Kept in a file of its own
// beside the slot's ("0.sav.card"), so the slot file stays as every other copy reads it.
struct SlotCard {
  static constexpr int kWidth = 160;
  static constexpr int kHeight = 120;
  static constexpr size_t kMaxSavedAtBytes = 64;

  std::string savedAt;  // as the host's clock writes local time, e.g. "2026/12/15 23:45"
  Picture picture;      // kWidth x kHeight, or empty
};

std::string SlotCardFileName(std::string_view slotFile);

// A header line, the time, the size, then the picture's rows top first.
std::string FormatSlotCard(const SlotCard& card);
// Nothing for a file that is not a whole card.
std::optional<SlotCard> ParseSlotCard(std::span<const uint8_t> bytes);

}  // namespace twd3
