#pragma once

#include <cstdint>

#include "graphics/pixel_view.h"
#include "platform/frame.h"

namespace twd3 {

// Plain copies and fills; every one is clipped to both pictures.

// Copies `srcArea` of `src` to (dstX, dstY) of `dst`.
void CopyRect(ConstPixelView src, PixelView dst, Rect srcArea, int dstX, int dstY);
// Copies `area` to the same place.
inline void CopyRect(ConstPixelView src, PixelView dst, Rect area) {
  CopyRect(src, dst, area, area.left, area.top);
}
// Copies all of `src` to the top-left of `dst`.
void CopyAll(ConstPixelView src, PixelView dst);

void FillRect(PixelView dst, Rect area, uint8_t red, uint8_t green, uint8_t blue);

// Copies a width x height rectangle of `src` 1:1 to (dstX, dstY), the source rectangle measured
// from the picture's bottom-left corner: with source (0, 0), a rectangle taller than the picture
// gets the picture in its bottom rows (its top rows stay as they were), a shorter one gets the
// picture's bottom rows; the left edges always meet.
void DrawTo(ConstPixelView src, PixelView dst, int dstX, int dstY, int width, int height,
            int srcX = 0, int srcY = 0);

// Scales `srcArea` onto `dstArea` by repeating or dropping pixels (nearest neighbour).
void StretchCopy(ConstPixelView src, Rect srcArea, PixelView dst, Rect dstArea);

// Draws `src` moved right by shiftX and down by shiftY, what leaves one edge coming back in at
// the other; negative shifts move left and up. Covers the part both pictures share.
void CopyWrapped(ConstPixelView src, PixelView dst, int shiftX, int shiftY);

// Fills `dst` with blocks of block x block pixels, each in the colour of the source pixel at the
// block's centre (clamped into the picture).
void MosaicFill(ConstPixelView src, PixelView dst, int block);

}  // namespace twd3
