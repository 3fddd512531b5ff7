#include "save/slot_menu_layout.h"

#include <algorithm>

#include "text/text_state.h"

namespace twd3 {

FontRequest SlotMenuFont() {
  return FontRequest{"\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e", 24, 14, 700};
}

std::string_view SlotMenuTitle(bool load) {
  return load ? "\x81\x83\x83\x8d\x81\x5b\x83\x68\x81\x84"   // ＜ロード＞
              : "\x81\x83\x83\x5a\x81\x5b\x83\x75\x81\x84";  // ＜セーブ＞
}

std::string SlotRowText(std::string_view word, int slot) {
  std::string text(word);
  text += "\x81\x40";  // full-width blank
  text += '\x82';
  text += static_cast<char>(0x50 + slot);  // slot 0 shows "１", 0x82 0x50
  return text;
}

int SlotRowLeft(size_t textBytes) {
  return SlotMenuLayout::kRowCentreX -
         SlotMenuLayout::kPixelsPerByte * static_cast<int>(std::min<size_t>(textBytes, 1 << 20));
}

int SlotRowTop(int slot) {
  return SlotMenuLayout::kRowTop + SlotMenuLayout::kRowHeight * slot;
}

int SlotMenuRowAt(int x, int y) {
  using L = SlotMenuLayout;
  if (y < L::kHitTop || y > L::kHitBottom || x < L::kHitLeft || x > L::kHitRight) return -1;
  return (y - L::kHitTop) / L::kRowHeight;
}

uint32_t SlotRowColour(int slot, int hoverIndex, bool exists, int32_t highlightIndex,
                       int32_t normalIndex, int32_t emptyIndex) {
  const int32_t index = slot == hoverIndex ? highlightIndex : exists ? normalIndex : emptyIndex;
  return PaletteIndex(static_cast<uint32_t>(index));
}

}  // namespace twd3
