/*
 * Checks the crossfade arithmetic against a table of products. The table holds i * j / 255 at
 * index i * 256 + j, and the fast routines for bytes and for surfaces must match, byte for byte, a
 * slow blend made from it. Factor 255 shows the next picture alone and factor 0 the previous one.
 */
#include "graphics/blend_table.h"

#include <gtest/gtest.h>

#include "support/test_pictures.h"

namespace twd3 {
namespace {

using testing::Gradient;
using testing::PixelOf;
using testing::Rgb;

TEST(BlendTable, EntriesAreProductOver255RoundedDown) {
  const BlendTable table = MakeBlendTable();
  struct Case {
    int i, j, value;
  } cases[] = {{255, 255, 255}, {255, 0, 0},     {128, 128, 64}, {1, 254, 0},
               {0, 255, 0},     {254, 255, 254}, {100, 200, 78}, {255, 1, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(table[c.i * 256 + c.j], c.value) << c.i << " x " << c.j;
  }
  for (int i = 0; i < 256; ++i) {
    for (int j = 0; j < 256; ++j) ASSERT_EQ(table[i * 256 + j], i * j / 255);
  }
}

// The fast frame must give exactly what the table gives, for every pair of bytes and factor.
TEST(Crossfade, FastFrameEqualsTableForEveryByteAndFactor) {
  const BlendTable table = MakeBlendTable();
  // 256 x 256 byte pairs, laid out as a picture of 65536 / 3 pixels (plus a ragged tail).
  std::vector<uint8_t> next(65536 + 37), previous(next.size());
  for (size_t k = 0; k < next.size(); ++k) {
    // The low byte of k goes to one picture and the high byte to the other, so the first 65536
    // positions meet each pair once; the last 37 start over from (0, 0).
    next[k] = static_cast<uint8_t>(k & 255);
    previous[k] = static_cast<uint8_t>((k >> 8) & 255);
  }
  std::vector<uint8_t> fast(next.size()), slow(next.size());
  for (int a = 0; a < 256; ++a) {
    CrossfadeBytes(next.data(), previous.data(), fast.data(), fast.size(), a);
    for (size_t k = 0; k < slow.size(); ++k) {
      // The two products are rounded down separately, so the sum can be one less than a single
      // division would give. It cannot pass a + (255 - a) = 255, so it fits the byte.
      slow[k] = static_cast<uint8_t>(table[next[k] * 256 + a] + table[previous[k] * 256 + 255 - a]);
    }
    ASSERT_EQ(fast, slow) << "factor " << a;
  }
}

TEST(Crossfade, FramesOfSurfacesMatchTheTableAndEndsShowEachPicture) {
  const BlendTable table = MakeBlendTable();
  // 641 pixels take 1923 bytes in a row of 1924, and comparing the pixel vectors below covers the
  // padding byte as well.
  Surface next = Gradient(641, 7);  // odd width: rows carry padding
  Surface previous = testing::Solid(641, 7, {250, 3, 128});
  Surface fast = Surface::Create(641, 7), slow = Surface::Create(641, 7);
  for (int a : {0, 1, 77, 128, 254, 255}) {
    CrossfadeFrame(next, previous, fast, a);
    CrossfadeFrameWithTable(table, next, previous, slow, a);
    ASSERT_EQ(fast.pixels, slow.pixels) << a;
  }
  CrossfadeFrame(next, previous, fast, 0);
  EXPECT_EQ(PixelOf(fast, 300, 5), (Rgb{250, 3, 128}));
  CrossfadeFrame(next, previous, fast, 255);
  EXPECT_EQ(PixelOf(fast, 300, 5), PixelOf(next, 300, 5));
  CrossfadeFrame(next, previous, fast, 128);
  // 44 * 128 / 255 + 250 * 127 / 255 = 22 + 124
  EXPECT_EQ(PixelOf(fast, 44, 0).red, 146);
}

}  // namespace
}  // namespace twd3
