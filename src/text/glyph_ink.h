#pragma once

#include <cstdint>

#include "formats/font.h"
#include "graphics/pixel_view.h"
#include "platform/frame.h"

namespace twd3 {

struct RgbColour {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const RgbColour&) const = default;
};

// The twenty entries of the Windows default palette, in order.
inline constexpr int kDefaultPaletteSize = 20;
extern const RgbColour kDefaultPalette[kDefaultPaletteSize];

// Resolves a colour value of a scenario: 0x01000000 + n names entry n (low 16 bits) of the default
// palette, and an index past its end gives entry 0 (black); any other value is 0x00BBGGRR with red
// in the low byte (the high byte is ignored).
RgbColour ColourToRgb(uint32_t value);

// Sets every inked pixel of `mask` to `colour` (a smooth mask blends it in by coverage), the
// cell's top-left corner at (x, y); the rest of the target is untouched and the glyph is clipped
// to the picture. Works on surfaces and on the window's client area alike. Returns the rectangle written to (empty when nothing was), e.g. for
// the part of the window to show.
Rect PaintGlyph(PixelView target, const GlyphMask& mask, int x, int y, RgbColour colour);

}  // namespace twd3
