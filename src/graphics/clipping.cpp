/*
 * Cuts copy requests and rectangles down to the pixels that exist, so row loops can index pictures
 * without bounds checks. Copies are clipped one axis at a time in 64-bit arithmetic, both start
 * positions moving together; rectangles are half-open.
 */
#include "graphics/clipping.h"

#include <algorithm>
#include <climits>

namespace twd3 {

namespace {

// Clips one axis: start positions in both pictures and the length.
void ClipAxis(int64_t& src, int64_t& dst, int64_t& length, int srcSize, int dstSize) {
  // The larger overhang on the low side is skipped in both pictures, keeping pixels paired. With
  // src 0, dst -5, length 20 and sizes 100 and 10, skip is 5, giving src 5, dst 0, length 10.
  const int64_t skip = std::max<int64_t>({0, -src, -dst});
  src += skip;
  dst += skip;
  length -= skip;
  length = std::min({length, int64_t{srcSize} - src, int64_t{dstSize} - dst});
  if (length < 0) length = 0;
}

}  // namespace

Blit BlitFrom(Rect srcArea, int dstX, int dstY) {
  return Blit{srcArea.left,
              srcArea.top,
              dstX,
              dstY,
              int64_t{srcArea.right} - srcArea.left,
              int64_t{srcArea.bottom} - srcArea.top};
}

Blit ClipBlit(Blit blit, int srcWidth, int srcHeight, int dstWidth, int dstHeight) {
  ClipAxis(blit.srcX, blit.dstX, blit.width, srcWidth, dstWidth);
  ClipAxis(blit.srcY, blit.dstY, blit.height, srcHeight, dstHeight);
  if (blit.width <= 0 || blit.height <= 0) blit.width = blit.height = 0;
  return blit;
}

Rect ClipRect(Rect area, int width, int height) {
  area.left = std::max(area.left, 0);
  area.top = std::max(area.top, 0);
  area.right = std::min(area.right, width);
  area.bottom = std::min(area.bottom, height);
  if (area.Empty()) return Rect{};
  return area;
}

Rect Intersect(Rect a, Rect b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  if (r.Empty()) return Rect{};
  return r;
}

Rect InclusiveRect(int left, int top, int right, int bottom) {
  // An end at INT_MAX stays there, since adding one would overflow.
  return Rect{left, top, right == INT_MAX ? INT_MAX : right + 1,
              bottom == INT_MAX ? INT_MAX : bottom + 1};
}

}  // namespace twd3
