#include "graphics/blend_table.h"

#include <algorithm>

#include "graphics/cpu_features.h"

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace twd3 {

namespace {

// x / 255 rounded down, exact for every x below 65536: (x * 0x8081) >> 23.
constexpr uint32_t kDiv255Multiplier = 0x8081;

inline uint8_t Blend(uint32_t next, uint32_t previous, uint32_t a) {
  return static_cast<uint8_t>(((next * a * kDiv255Multiplier) >> 23) +
                              ((previous * (255 - a) * kDiv255Multiplier) >> 23));
}

#if defined(__x86_64__)
// Sixteen bytes of each picture, blended in 16-bit lanes: the products stay below 65536, and the
// high half of a second product with a shift by 7 makes the division.
__attribute__((target("avx2"))) inline __m256i BlendSixteen(const uint8_t* next,
                                                            const uint8_t* previous,
                                                            __m256i weightNext,
                                                            __m256i weightPrevious) {
  const __m256i multiplier = _mm256_set1_epi16(static_cast<int16_t>(kDiv255Multiplier));
  const __m256i n = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(next)));
  const __m256i p =
      _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(previous)));
  const __m256i qn =
      _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(n, weightNext), multiplier), 7);
  const __m256i qp =
      _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(p, weightPrevious), multiplier), 7);
  return _mm256_add_epi16(qn, qp);
}

__attribute__((target("avx2"))) size_t CrossfadeAvx2(const uint8_t* next, const uint8_t* previous,
                                                     uint8_t* out, size_t count, int a) {
  const __m256i weightNext = _mm256_set1_epi16(static_cast<int16_t>(a));
  const __m256i weightPrevious = _mm256_set1_epi16(static_cast<int16_t>(255 - a));
  size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    const __m256i low = BlendSixteen(next + i, previous + i, weightNext, weightPrevious);
    const __m256i high = BlendSixteen(next + i + 16, previous + i + 16, weightNext, weightPrevious);
    // Packing works per 128-bit lane: put the quarters back in order.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xd8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), packed);
  }
  return i;
}

// Each picture's 256 possible quotients for this frame are a table of four 64-byte registers, and
// every byte is looked up in it: two lookups across 128 entries, the byte's top bit choosing.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i Lookup(const __m512i table[4],
                                                                             __m512i index) {
  const __m512i low = _mm512_permutex2var_epi8(table[0], index, table[1]);
  const __m512i high = _mm512_permutex2var_epi8(table[2], index, table[3]);
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
}

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) size_t CrossfadeAvx512(
    const uint8_t* next, const uint8_t* previous, uint8_t* out, size_t count, int a) {
  alignas(64) uint8_t quotients[2][256];
  for (uint32_t v = 0; v < 256; ++v) {
    quotients[0][v] = Blend(v, 0, static_cast<uint32_t>(a));
    quotients[1][v] = Blend(0, v, static_cast<uint32_t>(a));
  }
  __m512i tableNext[4], tablePrevious[4];
  for (int i = 0; i < 4; ++i) {
    tableNext[i] = _mm512_load_si512(quotients[0] + 64 * i);
    tablePrevious[i] = _mm512_load_si512(quotients[1] + 64 * i);
  }
  size_t i = 0;
  for (; i + 64 <= count; i += 64) {
    const __m512i n = _mm512_loadu_si512(next + i);
    const __m512i p = _mm512_loadu_si512(previous + i);
    _mm512_storeu_si512(out + i, _mm512_add_epi8(Lookup(tableNext, n), Lookup(tablePrevious, p)));
  }
  return i;
}
#endif

#if defined(__wasm_simd128__)
// Eight products v = byte * weight (at most 255 * 255) in 16-bit lanes, each divided by 255
// rounded down: (v + (v >> 8) + 1) >> 8 is exact over that range, and the rounding average makes
// its sum without overflow.
inline v128_t Quotients(v128_t v) {
  return wasm_u16x8_shr(wasm_u16x8_avgr(v, wasm_u16x8_shr(v, 8)), 7);
}

size_t CrossfadeSimd128(const uint8_t* next, const uint8_t* previous, uint8_t* out, size_t count,
                        int a) {
  const v128_t weightNext = wasm_u8x16_splat(static_cast<uint8_t>(a));
  const v128_t weightPrevious = wasm_u8x16_splat(static_cast<uint8_t>(255 - a));
  size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const v128_t n = wasm_v128_load(next + i);
    const v128_t p = wasm_v128_load(previous + i);
    const v128_t low = wasm_i16x8_add(Quotients(wasm_u16x8_extmul_low_u8x16(n, weightNext)),
                                      Quotients(wasm_u16x8_extmul_low_u8x16(p, weightPrevious)));
    const v128_t high = wasm_i16x8_add(Quotients(wasm_u16x8_extmul_high_u8x16(n, weightNext)),
                                       Quotients(wasm_u16x8_extmul_high_u8x16(p, weightPrevious)));
    wasm_v128_store(out + i, wasm_u8x16_narrow_i16x8(low, high));
  }
  return i;
}
#endif

}  // namespace

BlendTable MakeBlendTable() {
  BlendTable table;
  for (int i = 0; i < 256; ++i) {
    for (int j = 0; j < 256; ++j) table[i * 256 + j] = static_cast<uint8_t>(i * j / 255);
  }
  return table;
}

void CrossfadeBytes(const uint8_t* next, const uint8_t* previous, uint8_t* out, size_t count,
                    int a) {
  a = std::clamp(a, 0, 255);
  size_t i = 0;
#if defined(__x86_64__)
  if (CpuHasAvx512Vbmi()) {
    i = CrossfadeAvx512(next, previous, out, count, a);
  } else if (CpuHasAvx2()) {
    i = CrossfadeAvx2(next, previous, out, count, a);
  }
#elif defined(__wasm_simd128__)
  i = CrossfadeSimd128(next, previous, out, count, a);
#endif
  for (; i < count; ++i) out[i] = Blend(next[i], previous[i], static_cast<uint32_t>(a));
}

namespace {

template <typename BytesFn>
void ForEachCommonRow(ConstPixelView next, ConstPixelView previous, PixelView out,
                      BytesFn&& bytes) {
  const int width = std::min({next.width, previous.width, out.width});
  const int height = std::min({next.height, previous.height, out.height});
  if (width <= 0 || height <= 0) return;
  if (next.stride == out.stride && previous.stride == out.stride && next.height == out.height &&
      previous.height == out.height && width == out.width && height == out.height) {
    // One run: the whole picture, padding included.
    bytes(next.data, previous.data, out.data, static_cast<size_t>(out.stride) * out.height);
    return;
  }
  for (int y = 0; y < height; ++y) {
    bytes(next.Row(y), previous.Row(y), out.Row(y), static_cast<size_t>(width) * 3);
  }
}

}  // namespace

void CrossfadeFrame(ConstPixelView next, ConstPixelView previous, PixelView out, int a) {
  ForEachCommonRow(next, previous, out,
                   [a](const uint8_t* n, const uint8_t* p, uint8_t* o, size_t count) {
                     CrossfadeBytes(n, p, o, count, a);
                   });
}

void CrossfadeFrameWithTable(const BlendTable& table, ConstPixelView next, ConstPixelView previous,
                             PixelView out, int a) {
  a = std::clamp(a, 0, 255);
  ForEachCommonRow(
      next, previous, out, [&](const uint8_t* n, const uint8_t* p, uint8_t* o, size_t count) {
        for (size_t i = 0; i < count; ++i) {
          o[i] = static_cast<uint8_t>(table[n[i] * 256 + a] + table[p[i] * 256 + (255 - a)]);
        }
      });
}

}  // namespace twd3
