#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace twd3 {

// A colour as scenarios give it: 0x01000000 + n names entry n of the default palette; other values
// are plain 0x00BBGGRR.
inline constexpr uint32_t PaletteIndex(uint32_t n) {
  return 0x01000000u + (n & 0xFFFFu);
}

// The text window rectangle, all four edges inclusive.
struct TextWindowRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 639;
  int32_t bottom = 479;
};

// Where Latin text left the pen: its offset in pixels from the row's first cell. It stands only
// while the text position is still the cell it left (col, row), the first cell at or after the
// pen; whatever else moves the position (a new row, LOCATE, a cleared page, a choice) puts the
// pen back on the grid.
struct LatinPen {
  bool placed = false;  // Latin text has left it somewhere
  int32_t col = 0;
  int32_t row = 0;
  int64_t x = 0;
  uint8_t previous = 0;  // the character before the pen, for kerning; 0 for none
  bool inWord = false;   // a word is being drawn: it was measured at its first letter
  bool wrapped = false;  // the row was begun by a wrap and holds nothing yet

  bool StandsAt(int32_t textCol, int32_t textRow) const {
    return placed && col == textCol && row == textRow;
  }
};

// The message area: text position, cell geometry, font and style.
struct TextState {
  int32_t textCol = 0;
  int32_t textRow = 0;
  int32_t textCols = 19;
  int32_t textRows = 13;
  int32_t textOriginX = 12;
  int32_t textOriginY = 16;
  int32_t glyphWidth = 32;
  int32_t glyphHeight = 32;
  int32_t glyphGapX = 0;
  int32_t glyphGapY = 1;
  TextWindowRect textWindow;
  uint32_t textColour = PaletteIndex(19);
  // Shift_JIS; no installed family has a longer name than kMaxFaceBytes.
  static constexpr size_t kMaxFaceBytes = 67;
  std::string fontFace;
  int32_t fontWeight = 700;
  int32_t shadeOn = 0;
  uint32_t shadeColour = 0;
  int32_t shadeDX = 2;
  int32_t shadeDY = 2;
  int32_t boldOn = 0;
  int32_t boldShift = 0;
  int32_t windowDimmed = 0;
  int32_t glyphDelay = 5;
  LatinPen latinPen;

  // Choice colours (DEFCOLOR) and the save menu's empty-slot colour.
  int32_t highlightColourIndex = 19;
  int32_t normalColourIndex = 12;
  int32_t emptySlotColourIndex = 1;

  // Cell corners in 64 bits, since scenarios may give any 32-bit geometry. Corners beyond
  // kFarCorner are held there: glyphs that far out are clipped away all the same, and offsets of
  // any int32 still cannot overflow.
  static constexpr int64_t kFarCorner = int64_t{1} << 40;
  int64_t CellX(int32_t col) const { return CellCorner(textOriginX, col, glyphWidth, glyphGapX); }
  int64_t CellY(int32_t row) const { return CellCorner(textOriginY, row, glyphHeight, glyphGapY); }
  static int64_t CellCorner(int32_t origin, int32_t index, int32_t size, int32_t gap) {
    // The one product that overflows (-2^31 cells of -2^32 pixels) lies far out anyway.
    const int64_t step = std::max<int64_t>(int64_t{size} + gap, -0xFFFFFFFFLL);
    return std::clamp<int64_t>(origin + index * step, -kFarCorner, kFarCorner);
  }
};

// textRow += 1 (held at the int32 maximum, where LOCATE may have put it); false when the row lies
// past the page.
inline bool NextRowFits(TextState& t) {
  const int64_t next = int64_t{t.textRow} + 1;
  t.textRow = static_cast<int32_t>(std::min<int64_t>(next, INT32_MAX));
  return next < t.textRows;
}

// The cell after the current one: the next column, or the next row's first; false when that row
// lies past the page.
inline bool NextCellFits(TextState& t) {
  // In 64 bits: LOCATE may have put the position at the end of the int range.
  const int64_t nextCol = int64_t{t.textCol} + 1;
  if (nextCol < t.textCols) {
    t.textCol = static_cast<int32_t>(nextCol);
    return true;
  }
  t.textCol = 0;
  return NextRowFits(t);
}

// The blinking click-wait cursor.
struct CursorState {
  std::array<std::string, 2> cursorFiles{"cursor0.bmp", "cursor1.bmp"};
  int32_t cursorKind = 0;
  int32_t cursorDrawn = 0;
  int32_t cursorBlinking = 0;
};

}  // namespace twd3
