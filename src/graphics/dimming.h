#pragma once

#include <cstdint>

#include "graphics/pixel_view.h"
#include "platform/frame.h"

namespace twd3 {

// Halves every channel (shift right by one) of the pixels of `area`, clipped to the picture.
void DimRect(PixelView dst, Rect area);

// Copies `area` from `src` to the same place of `dst`, halving the pixels that lie inside
// `dimmed`: the picture under the text window as it was drawn, without the text.
void CopyWithDimming(ConstPixelView src, PixelView dst, Rect area, Rect dimmed);

// The byte loop behind both, exposed for the benchmarks.
void HalveBytes(const uint8_t* src, uint8_t* dst, size_t count);

}  // namespace twd3
