#pragma once

#include "graphics/pixel_view.h"

namespace twd3 {

// A transparent key colour. A pixel is transparent only when all three channels equal the key's,
// so a channel outside 0…255 makes every pixel opaque.
struct KeyColour {
  int red = 255;
  int green = 0;
  int blue = 255;
};

// The fixed key of the text layer.
inline constexpr KeyColour kTextLayerKey{1, 1, 1};

// Copies every pixel of `src` that is not the key to (x + i, y + j) of `dst`; what falls outside
// `dst` is dropped.
void KeyedCopy(ConstPixelView src, PixelView dst, int x, int y, KeyColour key);

// Copies the source pixels (i, j), 0 <= i <= x2 - x1, 0 <= j <= y2 - y1, that are not the key, to
// (x1 + i, y1 + j) of `dst`. Nothing when x2 < x1 or y2 < y1.
void KeyedCopyRect(ConstPixelView src, PixelView dst, int x1, int y1, int x2, int y2,
                   KeyColour key);

// Writes to `out` every pixel of `top` that is not the key and the pixel of `base` at the same
// place where it is: a keyed copy of `top` onto a copy of `base`, in one pass. The three
// pictures must have one size; otherwise nothing is written. `base` and `out` may be one.
void KeyedMerge(ConstPixelView top, ConstPixelView base, PixelView out, KeyColour key);

// The row loops behind these, exposed for the tests and benchmarks.
void KeyedCopyRow(const uint8_t* src, uint8_t* dst, int pixels, KeyColour key);
void KeyedCopyRowScalar(const uint8_t* src, uint8_t* dst, int pixels, KeyColour key);
void KeyedMergeRow(const uint8_t* top, const uint8_t* base, uint8_t* out, int pixels,
                   KeyColour key);
void KeyedMergeRowScalar(const uint8_t* top, const uint8_t* base, uint8_t* out, int pixels,
                         KeyColour key);

}  // namespace twd3
