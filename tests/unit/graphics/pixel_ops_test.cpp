/*
 * Checks the pixel routines behind the screen: keyed copying, drawing into a rectangle, dimming,
 * composition, block copies and filters. A typical test fills a destination with one colour, runs
 * a routine and reads pixels on and just beyond the edge of the area, where an error of one pixel
 * shows. Gradient sources carry their own coordinates, (x, y, x + y), so a colour tells which
 * source pixel it came from. Rectangles wholly outside and empty surfaces must leave the
 * destination as it was.
 */
#include <gtest/gtest.h>

#include "graphics/blit.h"
#include "graphics/clipping.h"
#include "graphics/composition.h"
#include "graphics/dimming.h"
#include "graphics/keyed_copy.h"
#include "graphics/pixel_filters.h"
#include "support/test_pictures.h"

namespace twd3 {
namespace {

using testing::Gradient;
using testing::PixelOf;
using testing::Rgb;
using testing::SetPixel;
using testing::Solid;

constexpr Rgb kMagenta{255, 0, 255};
constexpr Rgb kGrey{100, 100, 100};
// The same colour as kMagenta, in the type the routines take as a key.
constexpr KeyColour kKey{255, 0, 255};

TEST(KeyedCopy, OnlyAnExactMatchInAllChannelsIsTransparent) {
  // The key's channels can hold values outside 0 to 255, and such a key matches no pixel. Cut to
  // eight bits, 256 would become 0 and -1 would become 255, and both of those keys would match
  // magenta.
  struct Case {
    Rgb source;
    KeyColour key;
    bool copied;
  } cases[] = {
      {{255, 0, 255}, kKey, false},        {{254, 0, 255}, kKey, true},
      {{255, 1, 255}, kKey, true},         {{255, 0, 254}, kKey, true},
      {{0, 0, 0}, {0, 0, 0}, false},       {{1, 1, 1}, kTextLayerKey, false},
      {{0, 0, 0}, kTextLayerKey, true},    {{255, 0, 255}, {255, 256, 255}, true},
      {{255, 0, 255}, {-1, 0, 255}, true},
  };
  for (const Case& c : cases) {
    Surface dst = Solid(3, 2, kGrey);
    Surface src = Solid(1, 1, c.source);
    KeyedCopy(src, dst, 1, 1, c.key);
    EXPECT_EQ(PixelOf(dst, 1, 1), c.copied ? c.source : kGrey) << c.source;
    EXPECT_EQ(PixelOf(dst, 0, 1), kGrey);
    EXPECT_EQ(PixelOf(dst, 2, 1), kGrey);
  }
}

// Rows of every length around the width of the wide loop, with key pixels scattered about,
// against a plain pixel-by-pixel copy.
TEST(KeyedCopy, WideLoopAgreesWithPixelByPixelCopyForEveryRowLength) {
  for (int width = 1; width <= 70; ++width) {
    Surface src = Gradient(width, 3);
    // Row 1 gets real key pixels. Row 2 gets near misses, one off in blue, which have to be
    // copied.
    for (int x = 0; x < width; x += 3) SetPixel(src, x, 1, kMagenta);
    for (int x = 0; x < width; x += 5) SetPixel(src, x, 2, {255, 0, 254});
    // One spare column on either side, so that a write past the ends of a row would show.
    Surface fast = Solid(width + 2, 3, kGrey), slow = fast;
    KeyedCopy(src, fast, 1, 0, kKey);
    for (int y = 0; y < 3; ++y) {
      KeyedCopyRowScalar(src.At(0, y), slow.At(1, y), width, kKey);
    }
    ASSERT_EQ(fast.pixels, slow.pixels) << "width " << width;
    // Column 1 holds source column 0, which is a key pixel in this row.
    EXPECT_EQ(PixelOf(fast, 1, 1), kGrey);
    EXPECT_EQ(PixelOf(fast, width + 1, 0), kGrey);

    // Merging onto a separate base gives what copying onto a copy of the base gives.
    const Surface base = Solid(width, 3, {1, 2, 3});
    // merged starts out grey, so a pixel that the merge fails to write shows up.
    Surface merged = Solid(width, 3, kGrey), copied = base;
    KeyedMerge(src, base, merged, kKey);
    KeyedCopy(src, copied, 0, 0, kKey);
    ASSERT_EQ(merged.pixels, copied.pixels) << "width " << width;
  }
}

TEST(KeyedCopy, PartsOutsideTheDestinationAreDropped) {
  Surface src = Gradient(4, 4);
  // Placed at (-2, -1), the source has its pixel (2, 1) on the destination's origin, hence the
  // colour {2, 1, 3}.
  struct Case {
    int x, y;
    Rgb topLeft;  // what lands on the destination's (0, 0)
  } cases[] = {{-2, -1, {2, 1, 3}}, {0, 0, {0, 0, 0}}, {-3, -3, {3, 3, 6}}};
  for (const Case& c : cases) {
    Surface dst = Solid(3, 3, kGrey);
    KeyedCopy(src, dst, c.x, c.y, kKey);
    EXPECT_EQ(PixelOf(dst, 0, 0), c.topLeft);
  }
  Surface dst = Solid(3, 3, kGrey);
  const std::vector<uint8_t> before = dst.pixels;
  // The first four positions just miss the 3 x 3 picture, one on each side: a source 4 wide at -4
  // ends at column -1. At INT32_MAX, adding the width in int would overflow.
  for (auto [x, y] : {std::pair{3, 0},
                      {0, 3},
                      {-4, 0},
                      {0, -4},
                      {INT32_MAX, INT32_MAX},
                      {INT32_MIN, INT32_MIN}}) {
    KeyedCopy(src, dst, x, y, kKey);
    EXPECT_EQ(dst.pixels, before);
  }
  KeyedCopy(Surface{}, dst, 0, 0, kKey);
  EXPECT_EQ(dst.pixels, before);
  Surface empty;
  KeyedCopy(src, empty, 0, 0, kKey);
  EXPECT_TRUE(empty.Empty());
}

TEST(KeyedCopyRect, CopiesTheInclusiveRectangleFromTheSourceOrigin) {
  Surface src = Gradient(640, 480);
  SetPixel(src, 1, 0, kMagenta);
  Surface dst = Solid(640, 480, kGrey);
  // Source (0, 0) goes to (10, 20), so (12, 21) takes source (2, 1).
  KeyedCopyRect(src, dst, 10, 20, 12, 21, kKey);  // 3 x 2 pixels
  EXPECT_EQ(PixelOf(dst, 10, 20), (Rgb{0, 0, 0}));
  EXPECT_EQ(PixelOf(dst, 11, 20), kGrey);  // transparent source pixel
  EXPECT_EQ(PixelOf(dst, 12, 21), (Rgb{2, 1, 3}));
  EXPECT_EQ(PixelOf(dst, 13, 21), kGrey);
  EXPECT_EQ(PixelOf(dst, 12, 22), kGrey);
  EXPECT_EQ(PixelOf(dst, 9, 20), kGrey);

  // A slot never placed covers the single pixel (0, 0); reversed corners copy nothing.
  Surface single = Solid(640, 480, kGrey);
  KeyedCopyRect(src, single, 0, 0, 0, 0, kKey);
  EXPECT_EQ(PixelOf(single, 0, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(PixelOf(single, 1, 0), kGrey);
  Surface reversed = Solid(640, 480, kGrey);
  const std::vector<uint8_t> before = reversed.pixels;
  KeyedCopyRect(src, reversed, 639, 479, 0, 0, kKey);
  // With the right edge one less than the left, the inclusive width comes to 4 - 5 + 1 = 0.
  KeyedCopyRect(src, reversed, 5, 5, 4, 9, kKey);
  EXPECT_EQ(reversed.pixels, before);
  // Corners beyond the picture are clipped.
  KeyedCopyRect(src, reversed, 630, 470, 700, 500, kKey);
  // (639 - 630, 479 - 470) is (9, 9) in the source.
  EXPECT_EQ(PixelOf(reversed, 639, 479), (Rgb{9, 9, 18}));
}

TEST(DrawTo, PicturesMeetTheRectangleAtItsBottomLeftCorner) {
  const Surface picture = Gradient(4, 3);  // pixel (x, y) = (x, y, x + y)
  constexpr Rgb kUntouched{7, 7, 7};
  // The picture's bottom row sits on the rectangle's bottom row, so its top row goes to 1 + height
  // - 3. Height 5 gives row 3 and leaves rows 1 and 2 alone; height 2 gives row 0, above the
  // rectangle, so the picture's first row is dropped.
  struct Case {
    const char* what;
    int width, height;            // the rectangle, drawn at (1, 1) of an 8 x 8 picture
    int x, y;                     // a destination pixel
    std::optional<Rgb> expected;  // nullopt: untouched
  } cases[] = {
      {"same size: top-left", 4, 3, 1, 1, Rgb{0, 0, 0}},
      {"same size: bottom-right", 4, 3, 4, 3, Rgb{3, 2, 5}},
      {"taller: top rows untouched", 4, 5, 1, 2, std::nullopt},
      {"taller: picture top in the third row", 4, 5, 1, 3, Rgb{0, 0, 0}},
      {"taller: picture bottom on the bottom row", 4, 5, 2, 5, Rgb{1, 2, 3}},
      {"shorter: bottom rows of the picture", 4, 2, 1, 1, Rgb{0, 1, 1}},
      {"shorter: below the rectangle untouched", 4, 2, 1, 3, std::nullopt},
      {"narrower: left columns", 2, 3, 2, 1, Rgb{1, 0, 1}},
      {"narrower: cut on the right", 2, 3, 3, 1, std::nullopt},
      {"wider: beyond the picture untouched", 6, 3, 5, 1, std::nullopt},
      {"empty width", 0, 3, 1, 1, std::nullopt},
      {"negative height", 4, -3, 1, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    Surface dst = Solid(8, 8, kUntouched);
    DrawTo(picture, dst, 1, 1, c.width, c.height);
    EXPECT_EQ(PixelOf(dst, c.x, c.y), c.expected.value_or(kUntouched)) << c.what;
    EXPECT_EQ(PixelOf(dst, 0, 0), kUntouched) << c.what;
  }
}

TEST(DrawTo, ClipsAtTheDestinationEdges) {
  const Surface picture = Gradient(4, 3);
  Surface dst = Solid(3, 2, kGrey);
  // The rectangle's bottom row is -2 + 3 - 1 = 0, so picture row 2 lands on row 0, and column 0
  // shows picture column 1.
  DrawTo(picture, dst, -1, -2, 4, 3);  // only the picture's bottom-right reaches the destination
  EXPECT_EQ(PixelOf(dst, 0, 0), (Rgb{1, 2, 3}));
  EXPECT_EQ(PixelOf(dst, 2, 0), (Rgb{3, 2, 5}));
  EXPECT_EQ(PixelOf(dst, 0, 1), kGrey);
  Surface big = Solid(3, 2, kGrey);
  // The rectangle's last row is 480, so the picture's three rows belong on 478 to 480, far past
  // the two rows of big.
  DrawTo(picture, big, 2, 1, 640, 480);  // the picture lies below the destination
  EXPECT_EQ(big.pixels, Solid(3, 2, kGrey).pixels);
  DrawTo(picture, big, 0, 0, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
  DrawTo(Surface{}, big, 0, 0, 3, 2);
  EXPECT_EQ(big.pixels, Solid(3, 2, kGrey).pixels);
}

TEST(Dimming, HalvesTheRectangleEdgesIncluded) {
  Surface screen = Solid(6, 5, {201, 100, 3});
  // InclusiveRect names the last column and row to dim, here columns 1 to 3 and rows 1 and 2.
  // Halves round down: 201 gives 100 and 3 gives 1.
  DimRect(screen, InclusiveRect(1, 1, 3, 2));
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 6; ++x) {
      const bool inside = x >= 1 && x <= 3 && y >= 1 && y <= 2;
      const Rgb expected = inside ? Rgb{100, 50, 1} : Rgb{201, 100, 3};
      EXPECT_EQ(PixelOf(screen, x, y), expected) << x << "," << y;
    }
  }
}

TEST(Dimming, OnePixelWhenCornersMeetAndQuarterWhenDoneTwice) {
  Surface screen = Solid(640, 480, {200, 100, 40});
  DimRect(screen, InclusiveRect(639, 479, 639, 479));
  EXPECT_EQ(PixelOf(screen, 639, 479), (Rgb{100, 50, 20}));
  EXPECT_EQ(PixelOf(screen, 638, 479), (Rgb{200, 100, 40}));
  EXPECT_EQ(PixelOf(screen, 639, 478), (Rgb{200, 100, 40}));
  // The corner is dimmed three times in all, rounding down at each step: its green goes 100, 50,
  // 25, 12.
  DimRect(screen, InclusiveRect(0, 0, 639, 479));
  DimRect(screen, InclusiveRect(0, 0, 639, 479));
  EXPECT_EQ(PixelOf(screen, 0, 0), (Rgb{50, 25, 10}));
  EXPECT_EQ(PixelOf(screen, 639, 479), (Rgb{25, 12, 5}));
}

TEST(Dimming, RectanglesReachingOutsideAreClipped) {
  Surface screen = Solid(4, 4, {8, 8, 8});
  // Clipping leaves columns 0 to 3 of rows 2 and 3.
  DimRect(screen, InclusiveRect(-5, 2, 100, 100));
  EXPECT_EQ(PixelOf(screen, 0, 1), (Rgb{8, 8, 8}));
  EXPECT_EQ(PixelOf(screen, 0, 2), (Rgb{4, 4, 4}));
  EXPECT_EQ(PixelOf(screen, 3, 3), (Rgb{4, 4, 4}));
  const std::vector<uint8_t> before = screen.pixels;
  DimRect(screen, InclusiveRect(3, 3, 2, 2));  // reversed: nothing
  // Ends above the first row. Its right edge is already the largest int, so turning it into an
  // exclusive edge by adding 1 in int would overflow.
  DimRect(screen, InclusiveRect(INT32_MIN, INT32_MIN, INT32_MAX, -1));
  DimRect(screen, InclusiveRect(4, 0, INT32_MAX, INT32_MAX));
  EXPECT_EQ(screen.pixels, before);
}

TEST(Dimming, CopyWithDimmingHalvesOnlyInsideTheWindow) {
  const Surface scene = Solid(10, 10, {100, 60, 20});
  Surface screen = Solid(10, 10, kGrey);
  // Rect leaves out its right and bottom edges, while InclusiveRect takes them in. Columns and
  // rows 2 to 5 are copied, and the part shared with the window, columns 4 and 5 in rows 2 and 3,
  // is halved.
  CopyWithDimming(scene, screen, Rect{2, 2, 6, 6}, InclusiveRect(4, 0, 9, 3));
  EXPECT_EQ(PixelOf(screen, 2, 2), (Rgb{100, 60, 20}));
  EXPECT_EQ(PixelOf(screen, 4, 3), (Rgb{50, 30, 10}));
  EXPECT_EQ(PixelOf(screen, 5, 5), (Rgb{100, 60, 20}));
  // Inside the window but outside the copied area.
  EXPECT_EQ(PixelOf(screen, 6, 3), kGrey);
  EXPECT_EQ(PixelOf(screen, 1, 1), kGrey);
}

TEST(Composition, TextWindowDimsThenLaysTheTextOver) {
  Surface screen = Solid(640, 480, {200, 100, 50});
  // (1, 1, 1) is the key of the text layer, which leaves black and white free for the text.
  Surface text = Solid(640, 480, {1, 1, 1});
  SetPixel(text, 10, 10, {0, 0, 0});        // black text is drawn
  SetPixel(text, 11, 10, {255, 255, 255});  // so is white
  SetPixel(text, 600, 400, {0, 0, 0});      // text outside the window too
  // The dimming has to come before the text; the other way round, the white pixel would end up at
  // 127.
  DrawTextWindow(screen, text, InclusiveRect(5, 5, 100, 50));
  EXPECT_EQ(PixelOf(screen, 5, 5), (Rgb{100, 50, 25}));
  EXPECT_EQ(PixelOf(screen, 100, 50), (Rgb{100, 50, 25}));
  EXPECT_EQ(PixelOf(screen, 101, 50), (Rgb{200, 100, 50}));
  EXPECT_EQ(PixelOf(screen, 10, 10), (Rgb{0, 0, 0}));
  EXPECT_EQ(PixelOf(screen, 11, 10), (Rgb{255, 255, 255}));
  EXPECT_EQ(PixelOf(screen, 600, 400), (Rgb{0, 0, 0}));
}

TEST(Composition, SceneIsTheBackgroundWithTheSpriteLayerKeyedOver) {
  const Surface background = Gradient(640, 480);
  Surface sprites = Solid(640, 480, kMagenta);
  SetPixel(sprites, 3, 4, {9, 8, 7});
  SetPixel(sprites, 639, 479, {255, 0, 254});
  // Starts out grey, so that a pixel ComposeScene does not write can be seen.
  Surface scene = Solid(640, 480, kGrey);
  ComposeScene(background, sprites, scene, kKey);
  EXPECT_EQ(PixelOf(scene, 0, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(PixelOf(scene, 3, 4), (Rgb{9, 8, 7}));
  EXPECT_EQ(PixelOf(scene, 639, 479), (Rgb{255, 0, 254}));
  EXPECT_EQ(PixelOf(scene, 638, 479), PixelOf(background, 638, 479));

  // A layer of another size is keyed over the top-left corner.
  Surface small = Solid(2, 2, kMagenta);
  SetPixel(small, 1, 1, {9, 8, 7});
  // Composed onto the same scene again: (3, 4) goes back to the background, so nothing of the
  // earlier layer may remain.
  ComposeScene(background, small, scene, kKey);
  EXPECT_EQ(PixelOf(scene, 0, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(PixelOf(scene, 1, 1), (Rgb{9, 8, 7}));
  EXPECT_EQ(PixelOf(scene, 3, 4), PixelOf(background, 3, 4));
}

TEST(Blit, FillRectCoversEveryWidthExactly) {
  // A row is filled by copying its filled part onto the rest: widths around the powers of two
  // must end exactly at the rectangle's edge, on both sides.
  for (int width : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17}) {
    Surface dst = Solid(20, 3, kGrey);
    // The bottom edge, 2, is left out, so only row 1 is filled and rows 0 and 2 must stay grey.
    FillRect(dst, Rect{2, 1, 2 + width, 2}, 1, 2, 3);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 20; ++x) {
        const bool inside = y == 1 && x >= 2 && x < 2 + width;
        EXPECT_EQ(PixelOf(dst, x, y), inside ? (Rgb{1, 2, 3}) : kGrey)
            << "width " << width << " at " << x << "," << y;
      }
    }
  }
}

TEST(Blit, CopyFillStretchWrapAndMosaic) {
  const Surface src = Gradient(8, 6);
  Surface dst = Solid(8, 6, kGrey);
  // Fills columns 5 and 6 of rows 4 and 5, so it ends exactly on the last row.
  CopyRect(src, dst, Rect{2, 1, 4, 3}, 5, 4);  // 2 x 2, clipped at neither edge
  EXPECT_EQ(PixelOf(dst, 5, 4), (Rgb{2, 1, 3}));
  EXPECT_EQ(PixelOf(dst, 6, 5), (Rgb{3, 2, 5}));
  EXPECT_EQ(PixelOf(dst, 4, 4), kGrey);

  // Clipping leaves only columns 0 and 1 of row 0.
  FillRect(dst, Rect{-3, -3, 2, 1}, 1, 2, 3);
  EXPECT_EQ(PixelOf(dst, 1, 0), (Rgb{1, 2, 3}));
  EXPECT_EQ(PixelOf(dst, 2, 0), kGrey);
  EXPECT_EQ(PixelOf(dst, 0, 1), kGrey);

  // Enlarging the 2 x 2 block at (4, 2) four times: each source pixel becomes 4 x 4.
  Surface zoom = Solid(8, 8, kGrey);
  // (7, 7) lies 7 / 4 = 1 pixel into the block on both axes, which is source (5, 3).
  StretchCopy(src, Rect{4, 2, 6, 4}, zoom, Rect{0, 0, 8, 8});
  EXPECT_EQ(PixelOf(zoom, 0, 0), (Rgb{4, 2, 6}));
  EXPECT_EQ(PixelOf(zoom, 3, 3), (Rgb{4, 2, 6}));
  EXPECT_EQ(PixelOf(zoom, 4, 3), (Rgb{5, 2, 7}));
  EXPECT_EQ(PixelOf(zoom, 7, 7), (Rgb{5, 3, 8}));

  // Moved right by 3 and up by 2, wrapping round.
  Surface wrapped = Solid(8, 6, kGrey);
  // Pixel (x, y) comes from ((x - 3) mod 8, (y + 2) mod 6): (0, 0) from (5, 2), and (0, 5) from
  // (5, 1).
  CopyWrapped(src, wrapped, 3, -2);
  EXPECT_EQ(PixelOf(wrapped, 3, 0), (Rgb{0, 2, 2}));
  EXPECT_EQ(PixelOf(wrapped, 0, 0), (Rgb{5, 2, 7}));
  EXPECT_EQ(PixelOf(wrapped, 0, 5), (Rgb{5, 1, 6}));
  CopyWrapped(src, wrapped, 0, 0);
  EXPECT_EQ(wrapped.pixels, src.pixels);

  Surface mosaic = Solid(8, 6, kGrey);
  // A block takes the pixel half its size in from its corner, so the first one has the colour of
  // (2, 2).
  MosaicFill(src, mosaic, 4);
  EXPECT_EQ(PixelOf(mosaic, 0, 0), (Rgb{2, 2, 4}));
  EXPECT_EQ(PixelOf(mosaic, 3, 3), (Rgb{2, 2, 4}));
  EXPECT_EQ(PixelOf(mosaic, 4, 4), (Rgb{6, 5, 11}));  // centre (6, 6) clamped to row 5
}

TEST(Filters, TintAndNegative) {
  // The grey is the average, (200 + 100 + 50) / 3 = 116, scaled by tint / 255: 116 * 128 / 255 =
  // 58. A tint of 300 on white gives 300, of which the low eight bits are 44.
  struct Case {
    Rgb pixel;
    Rgb tint;
    Rgb expected;
  } cases[] = {
      {{200, 100, 50}, {255, 255, 255}, {116, 116, 116}},
      {{10, 10, 10}, {255, 255, 255}, {10, 10, 10}},
      {{255, 255, 255}, {255, 255, 255}, {255, 255, 255}},
      {{200, 100, 50}, {255, 0, 0}, {116, 0, 0}},
      {{200, 100, 50}, {128, 128, 128}, {58, 58, 58}},
      {{255, 255, 255}, {300, -1, 0}, {300 & 255, 255, 0}},  // low eight bits
  };
  for (const Case& c : cases) {
    Surface s = Solid(2, 1, c.pixel);
    ApplyTintPixels(s, c.tint.red, c.tint.green, c.tint.blue);
    EXPECT_EQ(PixelOf(s, 1, 0), c.expected) << c.pixel << " tint " << c.tint;
  }
  Surface s = Gradient(5, 3);
  // Each channel is taken from 255, so (4, 2, 6) becomes (251, 253, 249); doing it twice brings
  // the picture back.
  InvertPixels(s);
  EXPECT_EQ(PixelOf(s, 4, 2), (Rgb{251, 253, 249}));
  InvertPixels(s);
  EXPECT_EQ(s.pixels, Gradient(5, 3).pixels);
}

TEST(SurfaceBasics, CreateReleaseAndViewsOfTheClientArea) {
  Surface s = Surface::Create(3, 2);
  // Three pixels take 9 bytes, and a row is rounded up to a multiple of 4.
  EXPECT_EQ(s.stride, 12);
  EXPECT_EQ(PixelOf(s, 2, 1), (Rgb{0, 0, 0}));
  s.Release();
  EXPECT_TRUE(s.Empty());
  EXPECT_EQ(s.width, 0);
  s.Release();  // already empty
  EXPECT_TRUE(s.Empty());
  // Zero and negative sides are refused, and so is a side of 8193; what comes back is an empty
  // surface.
  for (auto [w, h] : {std::pair{0, 1}, {1, 0}, {-1, 5}, {8193, 1}, {1, 8193}}) {
    EXPECT_TRUE(Surface::Create(w, h).Empty()) << w << "x" << h;
  }
  // A surface whose fields do not match its memory is treated as empty.
  Surface bogus;
  bogus.width = 640, bogus.height = 480, bogus.stride = 1920;
  // These fields call for 1920 * 480 = 921600 bytes. With only 100, a routine that relied on the
  // fields alone would run off the end of the memory.
  bogus.pixels.resize(100);
  Surface target = Solid(4, 4, kGrey);
  KeyedCopy(bogus, target, 0, 0, kKey);
  DrawTo(bogus, target, 0, 0, 4, 4);
  DimRect(bogus, Rect{0, 0, 640, 480});
  EXPECT_EQ(target.pixels, Solid(4, 4, kGrey).pixels);

  ClientFrame frame;
  Surface screen = Gradient(640, 480);
  // Copies column 0 alone. Within a pixel of the frame, byte 1 is green and byte 2 red, so byte 5
  // is the red of column 1, which would be 1 had that column been copied.
  CopyRect(screen, frame, Rect{0, 0, 1, 480});
  EXPECT_EQ(frame.Row(479)[2], 0);
  EXPECT_EQ(frame.Row(479)[1], 479 & 255);
  EXPECT_EQ(frame.Row(479)[5], 0);  // column 1 untouched
}

}  // namespace
}  // namespace twd3
