// The crossfade's byte loop as the web build compiles it (its SIMD128 path) against the table,
// for every pair of bytes and factor, at every start offset of a vector: node runs it, since the
// unit tests only ever see the native paths.
#include <cstdio>
#include <vector>

#include "graphics/blend_table.h"

int main() {
  using namespace twd3;
  const BlendTable table = MakeBlendTable();
  // 256 x 256 byte pairs and a ragged tail; each offset starts the loop mid-vector.
  std::vector<uint8_t> next(65536 + 53), previous(next.size());
  for (size_t k = 0; k < next.size(); ++k) {
    next[k] = static_cast<uint8_t>(k & 255);
    previous[k] = static_cast<uint8_t>((k >> 8) & 255);
  }
  std::vector<uint8_t> fast(next.size());
  for (size_t offset = 0; offset < 16; ++offset) {
    for (int a = 0; a < 256; ++a) {
      const size_t count = next.size() - offset;
      CrossfadeBytes(next.data() + offset, previous.data() + offset, fast.data(), count, a);
      for (size_t k = 0; k < count; ++k) {
        const int want =
            table[next[offset + k] * 256 + a] + table[previous[offset + k] * 256 + 255 - a];
        if (fast[k] != want) {
          std::printf("crossfade_exact: FAIL: factor %d, bytes %d, %d at offset %zu: %d, not %d\n",
                      a, next[offset + k], previous[offset + k], offset, fast[k], want);
          return 1;
        }
      }
    }
  }
  std::printf("crossfade_exact: every byte pair, factor and offset as the table gives\n");
  return 0;
}
