/*
 * Feeds ParseCursorFile cursor files built in memory and compares the decoded size, hotspot and
 * pixels with values worked out by hand. A picture starts as a Dib, which writes itself out as
 * header, palette, colour rows and mask rows, or as a PNG made by libpng. CursorFile then puts a
 * directory in front of one or more of these. The malformed inputs come from the same builders,
 * either by patching bytes at known offsets or by encoding a picture the parser must refuse.
 */
#include "formats/cursor_file.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <vector>

namespace twd3 {
namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first whatever the host's byte order, as the file format wants: 0x0102 is stored as 02
// 01.
void Put16(Bytes& b, uint16_t v) {
  b.push_back(v & 0xFF);
  b.push_back(v >> 8);
}
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}
// Overwrites four bytes that must already exist; `at + 3` has to lie inside `b`, since operator[]
// does not check.
void Set32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// A DIB as a cursor stores it. `pixels` are 0xAARRGGBB, top-down; with a palette they are
// palette indices instead. `mask` holds 1 where the AND mask is set.
struct Dib {
  int width = 0;
  int height = 0;
  int bpp = 32;
  std::vector<uint32_t> palette;
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> mask;
  bool withMask = true;
  uint32_t compression = 0;

  // Needs width * height entries in `pixels`, and as many in `mask` when withMask is set. The
  // header fields are written in file order, so each Put moves the offsets of those after it, and
  // the malformed cases patch by these offsets.
  Bytes Encode() const {
    Bytes b;
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(width));
    // The stored height counts the colour rows and the mask rows together, so a picture 4 pixels
    // high says 8. It stays doubled even when withMask is false.
    Put32(b, static_cast<uint32_t>(height * 2));
    Put16(b, 1);
    Put16(b, static_cast<uint16_t>(bpp));
    Put32(b, compression);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    // Lands at byte 32 of the header, the place the "palette past the end" case overwrites.
    Put32(b, static_cast<uint32_t>(palette.size()));
    Put32(b, 0);
    for (uint32_t c : palette) Put32(b, c);
    // Rows are rounded up to whole 32-bit words: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 =
    // 3 words, 12 bytes.
    size_t xorStride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
    // The file keeps its bottom row first while `pixels` is top-down, so the rows are walked
    // backwards.
    for (int y = height - 1; y >= 0; --y) {
      // Zeroed, so the padding is zero too. At 16 bits no branch below writes anything, which
      // leaves black rows of the right length.
      Bytes row(xorStride, 0);
      for (int x = 0; x < width; ++x) {
        uint32_t v = pixels[static_cast<size_t>(y) * width + x];
        if (bpp == 32) {
          std::memcpy(&row[x * 4], &v, 4);
        } else if (bpp == 24) {
          row[x * 3] = v & 0xFF;
          row[x * 3 + 1] = (v >> 8) & 0xFF;
          row[x * 3 + 2] = (v >> 16) & 0xFF;
        } else if (bpp <= 8) {
          // Pixels fill a byte from its high bits: at 4 bits, x = 0 shifts by 4 and x = 1 by 0, so
          // indices 1 and 2 give 0x12. An index too large for `bpp` bits would spill into its
          // neighbour.
          size_t bit = static_cast<size_t>(x) * bpp;
          row[bit / 8] |= static_cast<uint8_t>(v << (8 - bpp - bit % 8));
        }
      }
      b.insert(b.end(), row.begin(), row.end());
    }
    if (withMask) {
      // One bit a pixel, padded like the colour rows: 5 pixels still take 4 bytes.
      size_t andStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
      for (int y = height - 1; y >= 0; --y) {
        Bytes row(andStride, 0);
        for (int x = 0; x < width; ++x) {
          if (mask[static_cast<size_t>(y) * width + x]) row[x / 8] |= 0x80 >> (x % 8);
        }
        b.insert(b.end(), row.begin(), row.end());
      }
    }
    return b;
  }
};

// One picture and its directory fields. The tests leave w and h at zero, so the sizes they expect
// can only come from the picture itself.
struct Entry {
  Bytes image;
  uint16_t hotX = 0;
  uint16_t hotY = 0;
  uint8_t w = 0;
  uint8_t h = 0;
};

// Type 2 marks a cursor and 1 an icon. Sizes and offsets are taken from the encoded images, so the
// directory is consistent until a test patches it.
Bytes CursorFile(const std::vector<Entry>& entries, uint16_t type = 2) {
  Bytes b;
  Put16(b, 0);
  Put16(b, type);
  Put16(b, static_cast<uint16_t>(entries.size()));
  // The pictures begin right after the 6-byte header and the 16-byte entries: at byte 22 for one
  // entry, at 86 for five.
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(entries.size());
  for (const Entry& e : entries) {
    b.push_back(e.w);
    b.push_back(e.h);
    b.push_back(0);
    b.push_back(0);
    Put16(b, e.hotX);
    Put16(b, e.hotY);
    Put32(b, static_cast<uint32_t>(e.image.size()));
    Put32(b, offset);
    offset += static_cast<uint32_t>(e.image.size());
  }
  for (const Entry& e : entries) b.insert(b.end(), e.image.begin(), e.image.end());
  return b;
}

// The zero mask makes each pixel opaque. At 8 bits or fewer `colour` is a palette index, and the
// palette stays empty until the caller fills it.
Dib Solid(int w, int h, int bpp, uint32_t colour) {
  Dib d;
  d.width = w;
  d.height = h;
  d.bpp = bpp;
  d.pixels.assign(static_cast<size_t>(w) * h, colour);
  d.mask.assign(static_cast<size_t>(w) * h, 0);
  return d;
}

// BGRA in memory matches 0xAARRGGBB held in a little-endian uint32_t, so the pixels go to libpng
// without conversion.
Bytes Png(int w, int h, uint32_t argb) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = w;
  image.height = h;
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, argb);
  png_alloc_size_t size = 0;
  // With a null buffer libpng only works out the size; the second call writes into a buffer of
  // that size.
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
  Bytes out(size);
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
  out.resize(size);
  return out;
}

TEST(CursorFileTest, MonochromeCursorUsesTheMaskForTransparencyAndInversion) {
  // Row 0: black, white, transparent, inverting; hotspot (2, 1).
  Dib d;
  d.width = 4;
  d.height = 2;
  d.bpp = 1;
  d.palette = {0x000000, 0xFFFFFF};
  d.pixels = {0, 1, 0, 1, 1, 1, 1, 1};
  d.mask = {0, 0, 1, 1, 0, 0, 0, 0};
  std::optional<CursorImage> c = ParseCursorFile(CursorFile({{d.Encode(), 2, 1}}));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->width, 4);
  EXPECT_EQ(c->height, 2);
  EXPECT_EQ(c->hotX, 2);
  EXPECT_EQ(c->hotY, 1);
  // The fourth pixel has colour 1 under a set mask bit, which would invert the screen. ARGB cannot
  // express that, so opaque black is expected, while colour 0 under the mask becomes fully
  // transparent.
  EXPECT_EQ(c->argb,
            (std::vector<uint32_t>{kBlack, kWhite, 0, kBlack, kWhite, kWhite, kWhite, kWhite}));
}

TEST(CursorFileTest, ReadsEveryColourDepthRowsTopDown) {
  struct DepthCase {
    int bpp;
    std::vector<uint32_t> palette;
    std::vector<uint32_t> pixels;  // indices or colours
    std::vector<uint32_t> expected;
  };
  const DepthCase cases[] = {
      // 3 pixels wide: rows are padded to 4 bytes.
      {4,
       {0x000000, 0x112233, 0x445566},
       {1, 2, 0, 2, 1, 1},
       {0xFF112233, 0xFF445566, kBlack, 0xFF445566, 0xFF112233, 0xFF112233}},
      // An index beyond the palette is black.
      {8,
       {0xFF0000, 0x00FF00},
       {0, 1, 5, 1, 0, 1},
       {0xFFFF0000, 0xFF00FF00, kBlack, 0xFF00FF00, 0xFFFF0000, 0xFF00FF00}},
      {24,
       {},
       {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112},
       {0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C, 0xFF0D0E0F, 0xFF101112}},
  };
  for (const DepthCase& c : cases) {
    SCOPED_TRACE(c.bpp);
    // Solid supplies the 3 by 2 size and a clear mask; its pixels are then replaced by the case's
    // own.
    Dib d = Solid(3, 2, c.bpp, 0);
    d.palette = c.palette;
    d.pixels = c.pixels;
    std::optional<CursorImage> image = ParseCursorFile(CursorFile({{d.Encode()}}));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->argb, c.expected);
  }
}

TEST(CursorFileTest, AlphaChannelWinsOverTheMaskUnlessItIsEmpty) {
  // The half-transparent red must come back unchanged, neither premultiplied nor made opaque.
  Dib alpha = Solid(2, 1, 32, 0x80FF0000);
  alpha.mask = {1, 1};
  alpha.withMask = false;  // such pictures may leave the mask out
  std::optional<CursorImage> a = ParseCursorFile(CursorFile({{alpha.Encode()}}));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->argb, (std::vector<uint32_t>{0x80FF0000, 0x80FF0000}));

  // Each alpha byte is zero, so the mask decides: the first pixel becomes opaque green, the
  // second, coloured under a set bit, becomes black as an inverting one does.
  Dib noAlpha = Solid(2, 1, 32, 0x0000FF00);
  noAlpha.mask = {0, 1};
  std::optional<CursorImage> b = ParseCursorFile(CursorFile({{noAlpha.Encode()}}));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->argb, (std::vector<uint32_t>{0xFF00FF00, kBlack}));
}

TEST(CursorFileTest, ReadsPngImages) {
  // The size comes from the PNG, the hotspot still from the directory entry.
  std::optional<CursorImage> c = ParseCursorFile(CursorFile({{Png(3, 2, 0x7F102030), 1, 1}}));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->width, 3);
  EXPECT_EQ(c->height, 2);
  EXPECT_EQ(c->hotX, 1);
  EXPECT_EQ(c->argb, std::vector<uint32_t>(6, 0x7F102030));
}

TEST(CursorFileTest, PicksTheImageNearestTheUsualSizeAndSkipsBrokenOnes) {
  // At 32 by 32 this would be the best match. The cut leaves the 40-byte header and 60 bytes of
  // pixels, and CursorFile records the cut size, so the directory looks right and the fault shows
  // only on decoding.
  Bytes broken = Solid(32, 32, 24, 0).Encode();
  broken.resize(100);
  Bytes file = CursorFile({{Solid(16, 16, 24, 0x111111).Encode(), 1, 1},
                           {broken, 2, 2},
                           {Solid(48, 48, 24, 0x222222).Encode(), 3, 3},
                           {Solid(30, 30, 24, 0x333333).Encode(), 4, 4},
                           {Solid(34, 34, 24, 0x444444).Encode(), 5, 5}});
  std::optional<CursorImage> c = ParseCursorFile(file);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->width, 30);  // 30 and 34 are as near; the earlier one wins
  EXPECT_EQ(c->hotX, 4);
  EXPECT_EQ(c->argb[0], 0xFF333333u);
}

TEST(CursorFileTest, HoldsTheHotspotInsideThePicture) {
  // 500 and 9 lie outside an 8 by 4 picture and are pulled back to its last column and row, 7 and
  // 3.
  std::optional<CursorImage> c =
      ParseCursorFile(CursorFile({{Solid(8, 4, 24, 0).Encode(), 500, 9}}));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->hotX, 7);
  EXPECT_EQ(c->hotY, 3);
}

TEST(CursorFileTest, RejectsMalformedFiles) {
  Bytes good = CursorFile({{Solid(4, 4, 24, 0).Encode()}});
  // The unpatched file has to parse, or the patched copies could be refused for some other reason.
  ASSERT_TRUE(ParseCursorFile(good));
  auto with = [&](size_t at, uint32_t v, int bytes) {
    Bytes b = good;
    for (int i = 0; i < bytes; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
    return b;
  };
  // Where the picture's own header starts, after the file header and a single entry.
  const size_t dib = 6 + 16;
  struct BadCase {
    const char* name;
    Bytes bytes;
  };
  Dib sixteen = Solid(4, 4, 16, 0);
  Dib rle = Solid(4, 4, 8, 0);
  rle.compression = 1;
  rle.palette = {0};
  Dib huge = Solid(300, 1, 24, 0);
  Dib shortPalette = Solid(4, 4, 8, 0);
  shortPalette.palette = {0, 0, 0};
  Bytes cutPalette = CursorFile({{shortPalette.Encode()}});
  Set32(cutPalette, dib + 32, 200);  // claims 200 colours that are not there
  // In the entry, byte 8 holds the size and byte 12 the offset. The wrapping case has offset 22
  // and size 0xFFFFFFF0, whose 32-bit sum is 6 and would seem to lie inside the file.
  const BadCase cases[] = {
      {"empty", {}},
      {"short header", Bytes(good.begin(), good.begin() + 5)},
      {"icon, not cursor", CursorFile({{Solid(4, 4, 24, 0).Encode()}}, 1)},
      {"reserved word", with(0, 1, 2)},
      {"no entries", with(4, 0, 2)},
      {"directory longer than the file", with(4, 200, 2)},
      {"offset past the end", with(6 + 12, 100000, 4)},
      {"size past the end", with(6 + 8, 100000, 4)},
      {"offset and size that wrap", with(6 + 8, 0xFFFFFFF0u, 4)},
      {"zero size", with(6 + 8, 0, 4)},
      {"header size too small", with(dib, 12, 4)},
      {"header size beyond the image", with(dib, 5000, 4)},
      {"zero width", with(dib + 4, 0, 4)},
      {"negative width", with(dib + 4, 0xFFFFFFFFu, 4)},
      {"odd double height", with(dib + 8, 7, 4)},
      {"top-down height", with(dib + 8, static_cast<uint32_t>(-8), 4)},
      {"two planes", with(dib + 12, 2, 2)},
      {"16 bits per pixel", CursorFile({{sixteen.Encode()}})},
      {"compressed", CursorFile({{rle.Encode()}})},
      {"wider than 256", CursorFile({{huge.Encode()}})},
      {"palette past the end", cutPalette},
      {"mask missing",
       [] {
         // 24-bit pixels carry no alpha, so without the mask nothing tells which pixels are
         // transparent.
         Dib d = Solid(4, 4, 24, 0);
         d.withMask = false;
         return CursorFile({{d.Encode()}});
       }()},
      {"32-bit without alpha or mask",
       [] {
         // Zero alpha throughout sends the parser to the mask, which is absent; a 32-bit picture
         // with real alpha may leave it out.
         Dib d = Solid(4, 4, 32, 0x00FFFFFF);
         d.withMask = false;
         return CursorFile({{d.Encode()}});
       }()},
      {"PNG larger than 256", CursorFile({{Png(257, 1, kWhite)}})},
      {"PNG signature only", CursorFile({{Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0}}})},
  };
  for (const BadCase& c : cases) {
    EXPECT_FALSE(ParseCursorFile(c.bytes)) << c.name;
  }
}

TEST(CursorFileTest, EveryTruncationOfAValidFileIsHandled) {
  for (const Bytes& file :
       {CursorFile({{Solid(5, 3, 8, 1).Encode()}}), CursorFile({{Png(4, 4, kWhite)}})}) {
    for (size_t n = 0; n < file.size(); ++n) {
      std::optional<CursorImage> c = ParseCursorFile(std::span(file.data(), n));
      // A cut file need not be refused here; if a picture does come back, its pixel count must fit
      // its size.
      if (c) {
        EXPECT_EQ(c->argb.size(), static_cast<size_t>(c->width) * c->height);
      }
    }
  }
}

}  // namespace
}  // namespace twd3
