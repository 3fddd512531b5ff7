#include "text/glyph_ink.h"

#include <algorithm>

namespace twd3 {

const RgbColour kDefaultPalette[kDefaultPaletteSize] = {
    {0, 0, 0},        // black
    {128, 0, 0},      // dark red
    {0, 128, 0},      // dark green
    {128, 128, 0},    // dark yellow
    {0, 0, 128},      // dark blue
    {128, 0, 128},    // dark magenta
    {0, 128, 128},    // dark cyan
    {192, 192, 192},  // light grey
    {192, 220, 192},  // money green
    {166, 202, 240},  // sky blue
    {255, 251, 240},  // cream
    {160, 160, 164},  // medium grey
    {128, 128, 128},  // dark grey
    {255, 0, 0},      // red
    {0, 255, 0},      // green
    {255, 255, 0},    // yellow
    {0, 0, 255},      // blue
    {255, 0, 255},    // magenta
    {0, 255, 255},    // cyan
    {255, 255, 255},  // white
};

RgbColour ColourToRgb(uint32_t value) {
  if ((value >> 24) == 0x01) {
    uint32_t index = value & 0xFFFF;
    // Windows maps an index past the palette's end to its first entry.
    return index < kDefaultPaletteSize ? kDefaultPalette[index] : kDefaultPalette[0];
  }
  return RgbColour{static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                   static_cast<uint8_t>(value >> 16)};
}

namespace {

// Coverage `a` of 255: the ink over what the pixel holds, rounded.
void BlendPixel(uint8_t* bgr, RgbColour ink, uint8_t a) {
  auto mix = [a](uint8_t under, uint8_t over) {
    const int v = under * (255 - a) + over * a;
    return static_cast<uint8_t>((v + 127) / 255);
  };
  bgr[0] = mix(bgr[0], ink.blue);
  bgr[1] = mix(bgr[1], ink.green);
  bgr[2] = mix(bgr[2], ink.red);
}

}  // namespace

Rect PaintGlyph(PixelView target, const GlyphMask& mask, int x, int y, RgbColour colour) {
  if (!target.data || target.Empty() || mask.Empty()) return Rect{};
  // In 64 bits: a scenario may place a cell anywhere an int reaches.
  int64_t left = int64_t{x} + mask.left;
  int64_t top = int64_t{y} + mask.top;
  int64_t x0 = std::max<int64_t>(left, 0);
  int64_t y0 = std::max<int64_t>(top, 0);
  int64_t x1 = std::min<int64_t>(left + mask.width, target.width);
  int64_t y1 = std::min<int64_t>(top + mask.height, target.height);
  if (x0 >= x1 || y0 >= y1) return Rect{};

  for (int64_t py = y0; py < y1; ++py) {
    const uint8_t* in = mask.bits.data() + (py - top) * mask.width + (x0 - left);
    uint8_t* out = target.data + (target.height - 1 - py) * target.stride + x0 * 3;
    if (mask.smooth) {
      for (int64_t px = x0; px < x1; ++px, ++in, out += 3) {
        if (*in) BlendPixel(out, colour, *in);
      }
      continue;
    }
    for (int64_t px = x0; px < x1; ++px, ++in, out += 3) {
      if (*in) {
        out[0] = colour.blue;
        out[1] = colour.green;
        out[2] = colour.red;
      }
    }
  }
  return Rect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
              static_cast<int>(y1)};
}

}  // namespace twd3
