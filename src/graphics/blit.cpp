#include "graphics/blit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/clipping.h"

namespace twd3 {

namespace {

void CopyRow(const uint8_t* s, uint8_t* d, int pixels) {
  std::memmove(d, s, static_cast<size_t>(pixels) * 3);
}

void FillRow(uint8_t* d, int pixels, const uint8_t colour[3]) {
  if (pixels <= 0) return;
  // One pixel, then the filled part copied onto the rest, doubling: a few copies per row.
  std::memcpy(d, colour, 3);
  const size_t bytes = static_cast<size_t>(pixels) * 3;
  for (size_t done = 3; done < bytes; done *= 2)
    std::memcpy(d + done, d, std::min(done, bytes - done));
}

}  // namespace

void CopyRect(ConstPixelView src, PixelView dst, Rect srcArea, int dstX, int dstY) {
  ForEachRow(src, dst, BlitFrom(srcArea, dstX, dstY), CopyRow);
}

void CopyAll(ConstPixelView src, PixelView dst) {
  if (src.width == dst.width && src.height == dst.height && src.stride == dst.stride &&
      !src.Empty()) {
    std::memmove(dst.data, src.data, static_cast<size_t>(src.stride) * src.height);
    return;
  }
  ForEachRow(src, dst, Blit{0, 0, 0, 0, src.width, src.height}, CopyRow);
}

void FillRect(PixelView dst, Rect area, uint8_t red, uint8_t green, uint8_t blue) {
  const uint8_t colour[3] = {blue, green, red};
  ForEachRow(dst, area, [&](uint8_t* d, int pixels, int) { FillRow(d, pixels, colour); });
}

void DrawTo(ConstPixelView src, PixelView dst, int dstX, int dstY, int width, int height, int srcX,
            int srcY) {
  // Rectangle row k from the bottom shows source row srcY + k from the picture's bottom.
  const int64_t srcTop = int64_t{src.height} - srcY - height;
  ForEachRow(src, dst, Blit{srcX, srcTop, dstX, dstY, width, height}, CopyRow);
}

void StretchCopy(ConstPixelView src, Rect srcArea, PixelView dst, Rect dstArea) {
  if (src.Empty() || dst.Empty() || srcArea.Empty() || dstArea.Empty()) return;
  const int64_t sw = int64_t{srcArea.right} - srcArea.left;
  const int64_t sh = int64_t{srcArea.bottom} - srcArea.top;
  const int64_t dw = int64_t{dstArea.right} - dstArea.left;
  const int64_t dh = int64_t{dstArea.bottom} - dstArea.top;
  constexpr int64_t kLargest = int64_t{1} << 24;  // far beyond any picture; keeps products small
  if (sw > kLargest || sh > kLargest || dw > kLargest || dh > kLargest) return;
  const Rect visible = ClipRect(dstArea, dst.width, dst.height);
  if (visible.Empty()) return;
  std::vector<int> columns(static_cast<size_t>(visible.Width()));
  for (int x = visible.left; x < visible.right; ++x) {
    const int64_t sx = srcArea.left + (int64_t{x} - dstArea.left) * sw / dw;
    columns[x - visible.left] = sx >= 0 && sx < src.width ? static_cast<int>(sx) : -1;
  }
  for (int y = visible.top; y < visible.bottom; ++y) {
    const int64_t sy = srcArea.top + (int64_t{y} - dstArea.top) * sh / dh;
    if (sy < 0 || sy >= src.height) continue;
    uint8_t* d = dst.At(visible.left, y);
    const uint8_t* row = src.Row(static_cast<int>(sy));
    for (int sx : columns) {
      if (sx >= 0) std::memcpy(d, row + static_cast<size_t>(sx) * 3, 3);
      d += 3;
    }
  }
}

void CopyWrapped(ConstPixelView src, PixelView dst, int shiftX, int shiftY) {
  const int w = std::min(src.width, dst.width), h = std::min(src.height, dst.height);
  if (w <= 0 || h <= 0) return;
  const int sx = ((shiftX % w) + w) % w, sy = ((shiftY % h) + h) % h;
  // Four blocks: each part of the source lands on the opposite side of the seam.
  const Rect parts[4] = {{0, 0, w - sx, h - sy},
                         {w - sx, 0, w, h - sy},
                         {0, h - sy, w - sx, h},
                         {w - sx, h - sy, w, h}};
  for (const Rect& part : parts) {
    CopyRect(src, dst, part, (part.left + sx) % w, (part.top + sy) % h);
  }
}

void MosaicFill(ConstPixelView src, PixelView dst, int block) {
  if (block <= 0 || src.Empty()) return;
  for (int y = 0; y < dst.height; y += block) {
    for (int x = 0; x < dst.width; x += block) {
      const int cx = std::clamp(x + block / 2, 0, src.width - 1);
      const int cy = std::clamp(y + block / 2, 0, src.height - 1);
      const uint8_t* p = src.At(cx, cy);
      FillRect(dst, Rect{x, y, x + block, y + block}, p[2], p[1], p[0]);
    }
  }
}

}  // namespace twd3
