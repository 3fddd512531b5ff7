#include "graphics/keyed_copy.h"

#include <cstring>

#include "graphics/clipping.h"
#include "graphics/cpu_features.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace twd3 {

namespace {

bool KeyCanMatch(KeyColour key) {
  return key.red >= 0 && key.red <= 255 && key.green >= 0 && key.green <= 255 && key.blue >= 0 &&
         key.blue <= 255;
}

#if defined(__x86_64__)
// Eight pixels (24 bytes) per step. Each 128-bit lane gets four whole pixels, so that a byte
// shuffle can combine the three channel comparisons of a pixel; the mask goes back to the
// contiguous layout and picks bytes of `top` or `base`. `base` may be `out`.
__attribute__((target("avx2"))) int KeyedMergeAvx2(const uint8_t* top, const uint8_t* base,
                                                   uint8_t* out, int pixels, KeyColour key) {
  const __m256i toLanes = _mm256_setr_epi32(0, 1, 2, 2, 3, 4, 5, 5);
  const __m256i fromLanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
  const char b = static_cast<char>(key.blue), g = static_cast<char>(key.green),
             r = static_cast<char>(key.red);
  const __m256i keyBytes = _mm256_setr_epi8(b, g, r, b, g, r, b, g, r, b, g, r, 0, 0, 0, 0,  //
                                            b, g, r, b, g, r, b, g, r, b, g, r, 0, 0, 0, 0);
  const __m256i blue = _mm256_setr_epi8(0, 0, 0, 3, 3, 3, 6, 6, 6, 9, 9, 9, -1, -1, -1, -1,  //
                                        0, 0, 0, 3, 3, 3, 6, 6, 6, 9, 9, 9, -1, -1, -1, -1);
  const __m256i green = _mm256_setr_epi8(1, 1, 1, 4, 4, 4, 7, 7, 7, 10, 10, 10, -1, -1, -1, -1,  //
                                         1, 1, 1, 4, 4, 4, 7, 7, 7, 10, 10, 10, -1, -1, -1, -1);
  const __m256i red = _mm256_setr_epi8(2, 2, 2, 5, 5, 5, 8, 8, 8, 11, 11, 11, -1, -1, -1, -1,  //
                                       2, 2, 2, 5, 5, 5, 8, 8, 8, 11, 11, 11, -1, -1, -1, -1);
  // Bytes 24..31 of each store belong to the next step: they take the base's bytes for now.
  const __m256i keepTail = _mm256_setr_epi32(0, 0, 0, 0, 0, 0, -1, -1);
  // Each step reads and writes 32 bytes, so it needs 11 pixels (33 bytes) ahead. When merging
  // in place, the last 8 bytes a step writes back are read by the next step: they are read
  // before the store, as reading them after would wait for the store to complete.
  if (pixels < 11) return 0;
  int done = 0;
  __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base));
  for (;;) {
    const bool more = pixels - (done + 8) >= 11;
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + done * 3));
    const __m256i following =
        more ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + (done + 8) * 3)) : d;
    const __m256i equal = _mm256_cmpeq_epi8(_mm256_permutevar8x32_epi32(s, toLanes), keyBytes);
    const __m256i transparent = _mm256_and_si256(
        _mm256_and_si256(_mm256_shuffle_epi8(equal, blue), _mm256_shuffle_epi8(equal, green)),
        _mm256_shuffle_epi8(equal, red));
    const __m256i keep =
        _mm256_or_si256(_mm256_permutevar8x32_epi32(transparent, fromLanes), keepTail);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + done * 3), _mm256_blendv_epi8(s, d, keep));
    done += 8;
    if (!more) break;
    d = following;
  }
  return done;
}
#endif

}  // namespace

void KeyedCopyRowScalar(const uint8_t* src, uint8_t* dst, int pixels, KeyColour key) {
  KeyedMergeRowScalar(src, dst, dst, pixels, key);
}

void KeyedMergeRowScalar(const uint8_t* top, const uint8_t* base, uint8_t* out, int pixels,
                         KeyColour key) {
  if (!KeyCanMatch(key)) {
    std::memmove(out, top, static_cast<size_t>(pixels) * 3);
    return;
  }
  for (int i = 0; i < pixels; ++i, top += 3, base += 3, out += 3) {
    const bool transparent = top[0] == key.blue && top[1] == key.green && top[2] == key.red;
    if (transparent && base == out) continue;
    const uint8_t* from = transparent ? base : top;
    out[0] = from[0];
    out[1] = from[1];
    out[2] = from[2];
  }
}

void KeyedMergeRow(const uint8_t* top, const uint8_t* base, uint8_t* out, int pixels,
                   KeyColour key) {
  int done = 0;
#if defined(__x86_64__)
  if (KeyCanMatch(key) && CpuHasAvx2()) done = KeyedMergeAvx2(top, base, out, pixels, key);
#endif
  KeyedMergeRowScalar(top + done * 3, base + done * 3, out + done * 3, pixels - done, key);
}

void KeyedCopyRow(const uint8_t* src, uint8_t* dst, int pixels, KeyColour key) {
  KeyedMergeRow(src, dst, dst, pixels, key);
}

void KeyedCopy(ConstPixelView src, PixelView dst, int x, int y, KeyColour key) {
  ForEachRow(src, dst, Blit{0, 0, x, y, src.width, src.height},
             [&](const uint8_t* s, uint8_t* d, int pixels) { KeyedCopyRow(s, d, pixels, key); });
}

void KeyedCopyRect(ConstPixelView src, PixelView dst, int x1, int y1, int x2, int y2,
                   KeyColour key) {
  const Blit blit{0, 0, x1, y1, int64_t{x2} - x1 + 1, int64_t{y2} - y1 + 1};
  ForEachRow(src, dst, blit,
             [&](const uint8_t* s, uint8_t* d, int pixels) { KeyedCopyRow(s, d, pixels, key); });
}

void KeyedMerge(ConstPixelView top, ConstPixelView base, PixelView out, KeyColour key) {
  if (top.Empty() || top.width != base.width || top.width != out.width ||
      top.height != base.height || top.height != out.height) {
    return;
  }
  for (int y = 0; y < out.height; ++y)
    KeyedMergeRow(top.Row(y), base.Row(y), out.Row(y), out.width, key);
}

}  // namespace twd3
