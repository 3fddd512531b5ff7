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
  // SlotFileHash of the slot file the card was written with; none in a card of the first
  // version, which did not say.
  std::optional<uint64_t> slotHash;
};

std::string SlotCardFileName(std::string_view slotFile);

// Tells one slot file's bytes from another's (FNV-1a over the bytes and their count): the slot and
// its card are two files, renamed in place one after the other, and a run killed between the two
// renames leaves a new slot beside the card of the old one.
uint64_t SlotFileHash(std::span<const uint8_t> slotBytes);

// A header line, the slot's hash (when the card has one: the second version), the time, the size,
// then the picture's rows top first.
std::string FormatSlotCard(const SlotCard& card);
// Nothing for a file that is not a whole card of either version.
std::optional<SlotCard> ParseSlotCard(std::span<const uint8_t> bytes);
// Whether a card belongs to the slot file `slotBytes`: its hash is the slot's. A card of the first
// version carries none; it is taken when it was written no earlier than the slot (the card always
// followed its slot), and refused when either time is unknown.
bool CardBelongsToSlot(const SlotCard& card, std::span<const uint8_t> slotBytes,
                       std::optional<int64_t> slotWrittenNs, std::optional<int64_t> cardWrittenNs);

}  // namespace twd3
