#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/font.h"

namespace twd3 {

// Where the slot menu draws its title and rows in the 640x480 picture, and which row a pointer
// is on.
struct SlotMenuLayout {
  static constexpr int kSlots = 5;
  static constexpr int kTitleX = 250;
  static constexpr int kTitleY = 160;
  static constexpr int kRowTop = 184;
  static constexpr int kRowHeight = 26;
  // Rows are centred on this column at 7 pixels per byte of their text.
  static constexpr int kRowCentreX = 320;
  static constexpr int kPixelsPerByte = 7;
  // The rows' hit area, all four edges inclusive.
  static constexpr int kHitLeft = 250;
  static constexpr int kHitRight = 370;
  static constexpr int kHitTop = 184;
  static constexpr int kHitBottom = 313;
  // The title's colour, red 255, green 255, blue 200.
  static constexpr uint8_t kTitleRed = 255;
  static constexpr uint8_t kTitleGreen = 255;
  static constexpr uint8_t kTitleBlue = 200;
};

// Bold "ＭＳ ゴシック", 24 pixels high and 14 wide on average.
FontRequest SlotMenuFont();

// "＜ロード＞" or "＜セーブ＞", Shift_JIS.
std::string_view SlotMenuTitle(bool load);

// The row of slot `slot` (0 to 4): the word, a full-width blank and the full-width digit of
// slot + 1.
std::string SlotRowText(std::string_view word, int slot);
int SlotRowLeft(size_t textBytes);
int SlotRowTop(int slot);

// The row under the pointer, or -1.
int SlotMenuRowAt(int x, int y);

// The palette-index colour of a row: highlighted, a slot with a file, or an empty slot.
uint32_t SlotRowColour(int slot, int hoverIndex, bool exists, int32_t highlightIndex,
                       int32_t normalIndex, int32_t emptyIndex);

}  // namespace twd3
