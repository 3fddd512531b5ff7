#include "save/slot_card.h"

#include <cstring>

namespace twd3 {
namespace {

constexpr std::string_view kHeader = "twd3 slot card 1\n";
constexpr std::string_view kSize = "160 120\n";
constexpr size_t kRowBytes = SlotCard::kWidth * 3;

}  // namespace

std::string SlotCardFileName(std::string_view slotFile) {
  return std::string(slotFile) + ".card";
}

std::string FormatSlotCard(const SlotCard& card) {
  std::string text(kHeader);
  std::string savedAt = card.savedAt.substr(0, SlotCard::kMaxSavedAtBytes);
  for (char& c : savedAt) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  text += savedAt + "\n";
  const Picture& p = card.picture;
  if (p.width != SlotCard::kWidth || p.height != SlotCard::kHeight || p.Empty()) return text;
  text += kSize;
  for (int y = 0; y < SlotCard::kHeight; ++y) {
    text.append(reinterpret_cast<const char*>(p.Row(y)), kRowBytes);
  }
  return text;
}

std::optional<SlotCard> ParseSlotCard(std::span<const uint8_t> bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!text.starts_with(kHeader)) return std::nullopt;
  text.remove_prefix(kHeader.size());
  const size_t end = text.find('\n');
  if (end == std::string_view::npos || end > SlotCard::kMaxSavedAtBytes) return std::nullopt;
  SlotCard card;
  card.savedAt = std::string(text.substr(0, end));
  text.remove_prefix(end + 1);
  if (text.empty()) return card;
  if (!text.starts_with(kSize) || text.size() != kSize.size() + kRowBytes * SlotCard::kHeight) {
    return std::nullopt;
  }
  text.remove_prefix(kSize.size());
  card.picture = Picture::Create(SlotCard::kWidth, SlotCard::kHeight);
  for (int y = 0; y < SlotCard::kHeight; ++y) {
    std::memcpy(card.picture.Row(y), text.data() + static_cast<size_t>(y) * kRowBytes, kRowBytes);
  }
  return card;
}

}  // namespace twd3
