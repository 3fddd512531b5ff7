#pragma once

#include <cstdint>

#include "graphics/pixel_view.h"
#include "platform/frame.h"

namespace twd3 {

// A block of width x height pixels from (srcX, srcY) of one picture to (dstX, dstY) of another,
// in image coordinates (top-left origin). Wide integers, so that any request can be clipped.
struct Blit {
  int64_t srcX = 0;
  int64_t srcY = 0;
  int64_t dstX = 0;
  int64_t dstY = 0;
  int64_t width = 0;
  int64_t height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
};

// `srcArea` of one picture to (dstX, dstY) of another.
Blit BlitFrom(Rect srcArea, int dstX, int dstY);
// The part of `blit` that lies inside both pictures; Empty() when nothing does.
Blit ClipBlit(Blit blit, int srcWidth, int srcHeight, int dstWidth, int dstHeight);
// The part of `area` inside a width x height picture; Empty() when nothing is.
Rect ClipRect(Rect area, int width, int height);
// The pixels both rectangles cover; Empty() when none.
Rect Intersect(Rect a, Rect b);
// The rectangle of pixels left…right, top…bottom, both ends included (as scripts give them).
Rect InclusiveRect(int left, int top, int right, int bottom);

// Every pixel effect between two pictures runs through here: `row` gets the source and
// destination of each clipped row and its length in pixels.
template <typename RowFn>
void ForEachRow(ConstPixelView src, PixelView dst, Blit blit, RowFn&& row) {
  if (src.Empty() || dst.Empty()) return;
  blit = ClipBlit(blit, src.width, src.height, dst.width, dst.height);
  if (blit.Empty()) return;
  for (int64_t j = 0; j < blit.height; ++j) {
    const int sy = static_cast<int>(blit.srcY + j), dy = static_cast<int>(blit.dstY + j);
    row(src.At(static_cast<int>(blit.srcX), sy), dst.At(static_cast<int>(blit.dstX), dy),
        static_cast<int>(blit.width));
  }
}

// The same for an effect on one picture.
template <typename RowFn>
void ForEachRow(PixelView dst, Rect area, RowFn&& row) {
  if (dst.Empty()) return;
  area = ClipRect(area, dst.width, dst.height);
  if (area.Empty()) return;
  for (int y = area.top; y < area.bottom; ++y) row(dst.At(area.left, y), area.Width(), y);
}

}  // namespace twd3
