/*
 * Checks the steps that turn a scenario's text into pixels: colour numbers become red, green and
 * blue, numbers become full-width digits, and glyph masks are painted onto a picture. The colour
 * and number tests are tables of inputs and exact results. The clipping tests paint one small mask
 * over a background of known bytes and pass the picture to a shared helper, which works out from
 * mask and position what each pixel must be. Real font glyphs have no expected shape here, so the
 * last test checks only which colours appear.
 */
#include "text/glyph_ink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>

#include "engine/text_output.h"
#include "formats/font.h"
#include "formats/sjis.h"
#include "graphics/surface.h"
#include "platform/frame.h"
#include "text/wide_number.h"

namespace twd3 {
namespace {

TEST(ColourToRgb, PaletteIndicesNameTheDefaultPalette) {
  const RgbColour kExpected[20] = {
      {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
      {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
      {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
      {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
  };
  for (uint32_t n = 0; n < 20; ++n) {
    EXPECT_EQ(ColourToRgb(0x01000000u + n), kExpected[n]) << n;
  }
  // 16777235 is 0x01000013, so it names entry 19, the last in the table.
  EXPECT_EQ(ColourToRgb(16777235u), (RgbColour{255, 255, 255}));  // the default text colour
  // Only the low 16 bits index the palette; indices past its end give black.
  EXPECT_EQ(ColourToRgb(0x01AB000Cu), (RgbColour{128, 128, 128}));
  EXPECT_EQ(ColourToRgb(0x01000014u), (RgbColour{0, 0, 0}));
  EXPECT_EQ(ColourToRgb(0x0100FFFFu), (RgbColour{0, 0, 0}));
}

// A top byte other than 1 does not make the value a palette index. It is ignored, so 0x02010203 is
// read from its low three bytes as red 3, green 2 and blue 1.
TEST(ColourToRgb, OtherValuesAreRedGreenBlueFromTheLowByteUp) {
  EXPECT_EQ(ColourToRgb(0), (RgbColour{0, 0, 0}));
  EXPECT_EQ(ColourToRgb(0x00336699u), (RgbColour{0x99, 0x66, 0x33}));
  EXPECT_EQ(ColourToRgb(0x000000FFu), (RgbColour{255, 0, 0}));
  EXPECT_EQ(ColourToRgb(0x02010203u), (RgbColour{3, 2, 1}));
  EXPECT_EQ(ColourToRgb(0xFFFFFFFFu), (RgbColour{255, 255, 255}));
}

// A width is a minimum, so 42 at width 1 keeps both digits. Padding is counted while the minus
// sign is still there: -5 at width 3 is a space, the sign and the digit, and comes out as two
// cells.
TEST(FormatNumberWide, DigitsAndSpacesBecomeFullWidth) {
  const std::string sp = "\x81\x40";
  // The braces build a string of two characters; in parentheses the first value would be taken as
  // a count. Digit 7 becomes the bytes 82 56.
  auto digit = [](int d) { return std::string{'\x82', static_cast<char>(0x4F + d)}; };
  const struct {
    int value, width;
    std::string expected;
  } kCases[] = {
      {7, 3, sp + sp + digit(7)},
      {123, -1, digit(1) + digit(2) + digit(3)},
      {0, -1, digit(0)},
      {1234567890, -1,
       digit(1) + digit(2) + digit(3) + digit(4) + digit(5) + digit(6) + digit(7) + digit(8) +
           digit(9) + digit(0)},
      {42, 0, digit(4) + digit(2)},
      {42, 1, digit(4) + digit(2)},
      {7, -3, digit(7) + sp + sp},  // a negative width pads on the right
      {-5, -1, digit(5)},           // the minus sign has no full-width form here
      {-5, 3, sp + digit(5)},
      {INT_MIN, -1,
       digit(2) + digit(1) + digit(4) + digit(7) + digit(4) + digit(8) + digit(3) + digit(6) +
           digit(4) + digit(8)},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(FormatNumberWide(c.value, c.width), c.expected) << c.value << " " << c.width;
  }
}

// At widths 19, 20 and INT_MAX, 42 gets the same 17 spaces. INT_MIN puts them after the digits; it
// has no positive counterpart in an int, so its sign cannot simply be flipped.
TEST(FormatNumberWide, WidthsAreCappedAtNineteenCells) {
  std::string sp = "\x81\x40";
  std::string padded;
  for (int i = 0; i < 17; ++i) padded += sp;
  EXPECT_EQ(FormatNumberWide(42, 19), padded + "\x82\x53\x82\x51");
  EXPECT_EQ(FormatNumberWide(42, 20), padded + "\x82\x53\x82\x51");
  EXPECT_EQ(FormatNumberWide(42, INT_MAX), padded + "\x82\x53\x82\x51");
  EXPECT_EQ(FormatNumberWide(42, INT_MIN), "\x82\x53\x82\x51" + padded);
  // Nineteen characters with the sign, which then goes.
  EXPECT_EQ(FormatNumberWide(INT_MIN, INT_MAX).size(), 36u);
}

// A 3x2 glyph whose ink sits one pixel right of and two below the cell's corner, with a hole.
GlyphMask SmallMask() {
  GlyphMask mask;
  mask.width = 3;
  mask.height = 2;
  mask.left = 1;
  mask.top = 2;
  mask.bits = {1, 0, 1, 1, 1, 1};
  return mask;
}

// The three values differ from each other and from the backgrounds 0 and 0xAA, so swapped channels
// or a missed pixel show up.
constexpr RgbColour kInk{10, 20, 30};

// The picture must hold the ink exactly where the mask puts it and nothing else changed.
template <typename Picture>
void ExpectOnlyMaskInked(const Picture& picture, int width, int height, int x, int y,
                         const GlyphMask& mask, uint8_t background) {
  ConstPixelView view(picture);
  for (int py = 0; py < height; ++py) {
    for (int px = 0; px < width; ++px) {
      // The place within the mask is worked out in 64 bits because callers pass positions as
      // extreme as INT_MIN, and 0 - INT_MIN does not fit an int.
      int64_t mx = int64_t{px} - x - mask.left, my = int64_t{py} - y - mask.top;
      bool inked = mx >= 0 && my >= 0 && mx < mask.width && my < mask.height &&
                   mask.At(static_cast<int>(mx), static_cast<int>(my));
      // Pixels are stored blue first. A failing ASSERT leaves only this helper, so the calling
      // test goes on with its next case.
      const uint8_t* p = view.At(px, py);
      if (inked) {
        ASSERT_EQ(p[0], kInk.blue) << px << "," << py;
        ASSERT_EQ(p[1], kInk.green);
        ASSERT_EQ(p[2], kInk.red);
      } else {
        ASSERT_EQ(p[0], background) << px << "," << py;
        ASSERT_EQ(p[1], background);
        ASSERT_EQ(p[2], background);
      }
    }
  }
}

// The mask's own offset puts the ink at columns x+1 to x+3 and rows y+2 to y+3, and the returned
// rectangle excludes its right and bottom edges. At (4,3) the ink would fill {5,5,8,7}, which the
// 7 by 6 surface cuts to {5,5,7,6}. At (6,0) it would start at column 7, so nothing is written.
TEST(PaintGlyph, ClipsToTheSurfaceEdges) {
  // 7 pixels wide: rows carry a padding byte past the picture that must stay as it is.
  const struct {
    int x, y;
    Rect written;
  } kCases[] = {
      {0, 0, {1, 2, 4, 4}},
      {-1, -2, {0, 0, 3, 2}},
      {-2, -3, {0, 0, 2, 1}},
      {4, 3, {5, 5, 7, 6}},
      {5, 3, {6, 5, 7, 6}},
      {-4, 0, {}},
      {0, -4, {}},
      {6, 0, {}},
      {0, 4, {}},
      {INT_MAX, INT_MAX, {}},
      {INT_MIN, INT_MIN, {}},
      {INT_MAX - 1, 0, {}},
  };
  GlyphMask mask = SmallMask();
  for (const auto& c : kCases) {
    Surface surface = Surface::Create(7, 6);
    std::fill(surface.pixels.begin(), surface.pixels.end(), 0xAA);
    Rect written = PaintGlyph(surface, mask, c.x, c.y, kInk);
    SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y);
    EXPECT_EQ(written.left, c.written.left);
    EXPECT_EQ(written.top, c.written.top);
    EXPECT_EQ(written.right, c.written.right);
    EXPECT_EQ(written.bottom, c.written.bottom);
    ExpectOnlyMaskInked(surface, 7, 6, c.x, c.y, mask, 0xAA);
    for (int row = 0; row < 6; ++row) {
      // 7 pixels of three bytes end at byte 21.
      for (int pad = 21; pad < surface.stride; ++pad) {
        EXPECT_EQ(surface.pixels[row * surface.stride + pad], 0xAA);
      }
    }
  }
}

TEST(PaintGlyph, ClipsToTheWindowEdges) {
  GlyphMask mask = SmallMask();
  // At (637,476) the ink covers columns 638 to 640, so one column is lost; at (638,0) only column
  // 639 is left.
  for (auto [x, y] : {std::pair{-2, -3}, {637, 476}, {638, 0}, {0, 477}, {640, 480}, {-4, -4}}) {
    ClientFrame frame;
    Rect written = PaintGlyph(frame, mask, x, y, kInk);
    SCOPED_TRACE(testing::Message() << "at " << x << "," << y);
    ExpectOnlyMaskInked(frame, ClientFrame::kWidth, ClientFrame::kHeight, x, y, mask, 0);
    EXPECT_TRUE(written.Empty() || (written.left >= 0 && written.top >= 0 && written.right <= 640 &&
                                    written.bottom <= 480));
  }
}

TEST(PaintGlyph, EmptyTargetsAndMasksAreLeftAlone) {
  Surface empty;
  EXPECT_TRUE(PaintGlyph(empty, SmallMask(), 0, 0, kInk).Empty());
  Surface surface = Surface::Create(4, 4);
  EXPECT_TRUE(PaintGlyph(surface, GlyphMask{}, 0, 0, kInk).Empty());
  for (uint8_t b : surface.pixels) EXPECT_EQ(b, 0);
}

// The text layer is keyed on (1,1,1): a glyph must leave only that key or the text colour.
TEST(PaintGlyph, RealGlyphsWriteOnlyTheTextColour) {
  FontLibrary fonts;
  Surface layer = Surface::Create(640, 480);
  layer.Fill(1, 1, 1);
  ClientFrame frame;
  const RgbColour white{255, 255, 255}, black{0, 0, 0};
  std::string text = Utf8ToSjis("吾輩は猫である。ｱｲAB①");
  for (int weight : {400, 700}) {
    FontRequest request{Utf8ToSjis("ＭＳ 明朝"), 32, 16, weight};
    // Each cell takes two bytes, so ｱｲ and AB share a cell each and the 22 bytes make 11 cells.
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
      const GlyphMask& mask = fonts.Cell(request, text[i], text[i + 1]);
      // The bold pass starts at 12 - 300 = -288, so real glyphs are clipped at the left edge too
      // and overlap the regular ones.
      int x = 12 + static_cast<int>(i / 2) * 32 - (weight == 700 ? 300 : 0);
      PaintGlyph(layer, mask, x + 2, 16 + 2, black);
      PaintGlyph(layer, mask, x, 16, white);
      PaintGlyph(frame, mask, x, 16, white);
    }
  }
  int white_count = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const uint8_t* p = layer.At(x, y);
      bool key = p[0] == 1 && p[1] == 1 && p[2] == 1;
      bool ink = (p[0] == 255 && p[1] == 255 && p[2] == 255) || (!p[0] && !p[1] && !p[2]);
      ASSERT_TRUE(key || ink) << x << "," << y;
      const uint8_t* q = ConstPixelView(frame).At(x, y);
      ASSERT_TRUE((!q[0] && !q[1] && !q[2]) || (q[0] == 255 && q[1] == 255 && q[2] == 255));
      white_count += q[0] == 255;
    }
  }
  // The colour checks would also hold on an untouched picture, so this makes sure that something
  // was drawn.
  EXPECT_GT(white_count, 1000);
}

}  // namespace
}  // namespace twd3
