/*
 * Recolours a borrowed 24-bit picture in place, row by row; each new pixel depends only on its own
 * old value.
 */
#include "graphics/pixel_filters.h"

#include <cstdint>

#include "graphics/clipping.h"

namespace twd3 {

void ApplyTintPixels(PixelView picture, int red, int green, int blue) {
  const int64_t r = red, g = green, b = blue;
  ForEachRow(picture, Rect{0, 0, picture.width, picture.height}, [&](uint8_t* p, int pixels, int) {
    for (int x = 0; x < pixels; ++x, p += 3) {
      // Summed before any byte is overwritten, as all three results need the old values; white
      // (765) yields the tint itself.
      const int64_t s = int64_t{p[0]} + p[1] + p[2];
      p[0] = static_cast<uint8_t>(b * s / 765);
      p[1] = static_cast<uint8_t>(g * s / 765);
      p[2] = static_cast<uint8_t>(r * s / 765);
    }
  });
}

void InvertPixels(PixelView picture) {
  ForEachRow(picture, Rect{0, 0, picture.width, picture.height}, [](uint8_t* p, int pixels, int) {
    for (int i = 0; i < pixels * 3; ++i) p[i] = static_cast<uint8_t>(~p[i]);
  });
}

}  // namespace twd3
