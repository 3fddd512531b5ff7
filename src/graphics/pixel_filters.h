#pragma once

#include "graphics/pixel_view.h"

namespace twd3 {

// Tints every pixel: with s = blue + green + red, each channel becomes tint × s / 765, rounded
// toward zero and kept to its low eight bits (tints outside 0…255 come from unchecked hex digits).
void ApplyTintPixels(PixelView picture, int red, int green, int blue);

// Replaces every channel byte by 255 minus it.
void InvertPixels(PixelView picture);

}  // namespace twd3
