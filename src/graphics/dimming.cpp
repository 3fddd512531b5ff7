/*
 * Darkens pixels by halving their bytes, in place or after a copy. Rows clipped by ForEachRow go
 * to HalveBytes, which takes 32-byte blocks when AVX2 is present and finishes byte by byte.
 */
#include "graphics/dimming.h"

#include <cstring>

#include "graphics/blit.h"
#include "graphics/clipping.h"
#include "graphics/cpu_features.h"

namespace twd3 {

namespace {

typedef uint8_t Bytes32 __attribute__((vector_size(32)));

#if defined(__x86_64__)
__attribute__((target("avx2"))) size_t HalveBytesAvx2(const uint8_t* src, uint8_t* dst,
                                                      size_t count) {
  size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    Bytes32 v;
    std::memcpy(&v, src + i, 32);
    v >>= 1;
    std::memcpy(dst + i, &v, 32);
  }
  // The count handled, a multiple of 32; for 70 bytes it is 64, leaving 6 to the scalar loop.
  return i;
}
#endif

}  // namespace

void HalveBytes(const uint8_t* src, uint8_t* dst, size_t count) {
  size_t i = 0;
#if defined(__x86_64__)
  if (CpuHasAvx2()) i = HalveBytesAvx2(src, dst, count);
#endif
  for (; i < count; ++i) dst[i] = static_cast<uint8_t>(src[i] >> 1);
}

void DimRect(PixelView dst, Rect area) {
  ForEachRow(dst, area, [](uint8_t* d, int pixels, int) {
    HalveBytes(d, d, static_cast<size_t>(pixels) * 3);
  });
}

void CopyWithDimming(ConstPixelView src, PixelView dst, Rect area, Rect dimmed) {
  CopyRect(src, dst, area);
  // Limited to the source's bounds too, so destination pixels that received no copy are not
  // halved.
  DimRect(dst, Intersect(Intersect(area, dimmed), Rect{0, 0, src.width, src.height}));
}

}  // namespace twd3
