#include "text/text_line.h"

#include <cstdint>

#include "formats/sjis.h"

namespace twd3 {

Rect PaintTextLine(PixelView target, FontLibrary& fonts, const FontRequest& font,
                   std::string_view sjis, int x, int y, RgbColour colour) {
  Rect touched;
  const int64_t step = font.averageWidth;
  int64_t left = x;
  size_t i = 0;
  while (i < sjis.size()) {
    const uint8_t first = static_cast<uint8_t>(sjis[i]);
    const bool wide = IsSjisLead(first) && i + 1 < sjis.size();
    // A single byte is drawn as the left half of a cell whose right half is blank.
    const uint8_t second = wide ? static_cast<uint8_t>(sjis[i + 1]) : ' ';
    const GlyphMask& mask = fonts.Cell(font, first, second);
    if (left > -(int64_t{1} << 30) && left < (int64_t{1} << 30)) {
      touched = Union(touched, PaintGlyph(target, mask, static_cast<int>(left), y, colour));
    }
    left += wide ? 2 * step : step;
    i += wide ? 2 : 1;
  }
  return touched;
}

}  // namespace twd3
