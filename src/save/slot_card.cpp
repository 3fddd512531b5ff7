#include "save/slot_card.h"

#include <cstring>

namespace twd3 {
namespace {

constexpr std::string_view kHeader = "twd3 slot card 1\n";
constexpr std::string_view kHashedHeader = "twd3 slot card 2\n";
constexpr std::string_view kSize = "160 120\n";
constexpr size_t kRowBytes = SlotCard::kWidth * 3;
constexpr size_t kHashDigits = 16;

std::string Hex(uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(kHashDigits, '0');
  for (size_t i = kHashDigits; i-- > 0; value >>= 4) text[i] = kDigits[value & 15];
  return text;
}

std::optional<uint64_t> ParseHex(std::string_view text) {
  if (text.size() != kHashDigits) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<uint64_t>(digit);
  }
  return value;
}

}  // namespace

std::string SlotCardFileName(std::string_view slotFile) {
  return std::string(slotFile) + ".card";
}

uint64_t SlotFileHash(std::span<const uint8_t> slotBytes) {
  uint64_t hash = 14695981039346656037ull;
  for (uint8_t b : slotBytes) {
    hash ^= b;
    hash *= 1099511628211ull;
  }
  return hash ^ slotBytes.size();
}

std::string FormatSlotCard(const SlotCard& card) {
  std::string text(card.slotHash ? kHashedHeader : kHeader);
  if (card.slotHash) text += Hex(*card.slotHash) + "\n";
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
  SlotCard card;
  if (text.starts_with(kHashedHeader)) {
    text.remove_prefix(kHashedHeader.size());
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    card.slotHash = ParseHex(text.substr(0, end));
    if (!card.slotHash) return std::nullopt;
    text.remove_prefix(end + 1);
  } else if (text.starts_with(kHeader)) {
    text.remove_prefix(kHeader.size());
  } else {
    return std::nullopt;
  }
  const size_t end = text.find('\n');
  if (end == std::string_view::npos || end > SlotCard::kMaxSavedAtBytes) return std::nullopt;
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

bool CardBelongsToSlot(const SlotCard& card, std::span<const uint8_t> slotBytes,
                       std::optional<int64_t> slotWrittenNs, std::optional<int64_t> cardWrittenNs) {
  if (card.slotHash) return *card.slotHash == SlotFileHash(slotBytes);
  return slotWrittenNs && cardWrittenNs && *cardWrittenNs >= *slotWrittenNs;
}

}  // namespace twd3
