#include "formats/image_decoders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "formats/bmp_reader.h"
#include "support/test_pictures.h"

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace twd3 {
namespace {

using testing::GifLayout;
using testing::Gradient;
using testing::PngColour;
using testing::PngLayout;
using testing::Rgb;

Rgb PixelOf(const Picture& p, int x, int y) {
  const uint8_t* q = p.pixels.data() + static_cast<size_t>(p.height - 1 - y) * p.stride + x * 3;
  return {q[2], q[1], q[0]};
}

uint32_t Crc32(const uint8_t* data, size_t n) {
  uint32_t crc = 0xffffffff;
  for (size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320 & (0u - (crc & 1)));
  }
  return ~crc;
}

void PutBig32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// A PNG whose header claims another size (checksum fixed, so only the size is wrong).
std::vector<uint8_t> PngClaiming(uint32_t width, uint32_t height) {
  std::vector<uint8_t> png = testing::PngOf(Gradient(2, 2));
  PutBig32(png, 16, width);  // IHDR data starts at 16
  PutBig32(png, 20, height);
  PutBig32(png, 29, Crc32(&png[12], 17));
  return png;
}

// A JPEG whose frame header claims another size.
std::vector<uint8_t> JpegClaiming(uint16_t width, uint16_t height) {
  std::vector<uint8_t> jpeg = testing::JpegOf(Gradient(8, 8));
  for (size_t i = 2; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xff && (jpeg[i + 1] == 0xc0 || jpeg[i + 1] == 0xc2)) {
      jpeg[i + 5] = static_cast<uint8_t>(height >> 8), jpeg[i + 6] = static_cast<uint8_t>(height);
      jpeg[i + 7] = static_cast<uint8_t>(width >> 8), jpeg[i + 8] = static_cast<uint8_t>(width);
      break;
    }
  }
  return jpeg;
}

const std::vector<Rgb> kPalette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {10, 20, 30}};

TEST(ImageFormat, SignaturesAndPluginNames) {
  struct Case {
    std::string bytes;
    ImageFormat format;
  } signatures[] = {{"\x89PNG\r\n\x1a\n....", ImageFormat::kPng},
                    {"\xff\xd8\xff\xe0", ImageFormat::kJpeg},
                    {"GIF87a", ImageFormat::kGif},
                    {"GIF89a", ImageFormat::kGif},
                    {"BM", ImageFormat::kBmp},
                    {"GIF88a", ImageFormat::kUnknown},
                    {"\x89PNG", ImageFormat::kUnknown},
                    {"", ImageFormat::kUnknown}};
  for (const Case& c : signatures) {
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                   c.bytes.size());
    EXPECT_EQ(DetectImageFormat(bytes), c.format) << c.bytes;
  }
  struct Plugin {
    const char* name;
    ImageFormat format;
  } plugins[] = {{"Ifjpeg.spi", ImageFormat::kJpeg},        {"IFJPG2.SPI", ImageFormat::kJpeg},
                 {"Ifgif.spi", ImageFormat::kGif},          {"ifpng.spi", ImageFormat::kPng},
                 {"ifbmp.spi", ImageFormat::kBmp},          {"ifmag.spi", ImageFormat::kUnknown},
                 {"gif\\ifmag.spi", ImageFormat::kUnknown}, {"", ImageFormat::kUnknown}};
  for (const Plugin& p : plugins) EXPECT_EQ(FormatOfPlugin(p.name), p.format) << p.name;
}

TEST(Png, RoundTripIsExact) {
  const Surface picture = Gradient(37, 23);
  std::optional<Picture> decoded = DecodePng(testing::PngOf(picture));
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->width, 37);
  EXPECT_EQ(decoded->height, 23);
  EXPECT_EQ(decoded->stride, picture.stride);
  EXPECT_EQ(decoded->pixels, picture.pixels);
}

TEST(Png, AlphaIsComposedOverBlack) {
  struct Case {
    uint8_t alpha;
    Rgb expected;
  } cases[] = {{255, {200, 100, 50}}, {0, {0, 0, 0}}};
  for (const Case& c : cases) {
    std::optional<Picture> d =
        DecodePng(testing::PngWithAlpha(3, 2, {200, 100, 50}, c.alpha));
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(PixelOf(*d, 2, 1), c.expected) << int{c.alpha};
  }
}

// Every pixel of `d`, top-down.
std::vector<Rgb> PixelsOf(const Picture& d) {
  std::vector<Rgb> pixels;
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) pixels.push_back(PixelOf(d, x, y));
  }
  return pixels;
}

// A 9 x 9 picture reaches every Adam7 pass; each sample's high byte is what must come out.
std::pair<PngLayout, std::vector<Rgb>> Interlaced16() {
  PngLayout layout{.width = 9, .height = 9, .bitDepth = 16, .interlaced = true};
  std::vector<Rgb> expected;
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      const Rgb c{x * 28 + y, y * 28 + x, 255 - x * y * 3};
      for (int v : {c.red, c.green, c.blue}) layout.samples.push_back(uint16_t(v << 8 | 0xc0));
      expected.push_back(c);
    }
  }
  return {layout, expected};
}

// Samples are shown as stored, whatever gAMA says; 16-bit ones keep their high byte (0x8100 gives
// 0x81 where scaling would give 0x80); alpha goes over black as round(value * alpha / 255).
TEST(Png, StoredValuesWithoutGammaAndAlphaOverBlack) {
  const std::vector<uint16_t> deep = {0x8100, 0x12ff, 0xffff, 0x0000, 0x00ff, 0x7f80};
  const std::vector<Rgb> deepShown = {{0x81, 0x12, 0xff}, {0x00, 0x00, 0x7f}};
  const std::vector<Rgb> colours = {{200, 100, 50}, {200, 100, 50}, {10, 20, 30}, {9, 9, 9}};
  const auto [adam7, adam7Shown] = Interlaced16();
  // The same pixels, every other one transparent, with alpha (composed after all passes).
  PngLayout adam7Alpha{.width = 9, .height = 9, .colour = PngColour::kRgba, .interlaced = true};
  std::vector<Rgb> adam7AlphaShown;
  for (size_t i = 0; i < adam7Shown.size(); ++i) {
    const Rgb& c = adam7Shown[i];
    const bool opaque = i % 2 == 0;
    adam7Alpha.samples.insert(
        adam7Alpha.samples.end(),
        {uint16_t(c.red), uint16_t(c.green), uint16_t(c.blue), uint16_t(opaque ? 255 : 0)});
    adam7AlphaShown.push_back(opaque ? c : Rgb{0, 0, 0});
  }
  struct Case {
    const char* what;
    PngLayout layout;
    std::vector<Rgb> expected;
  } cases[] = {
      {"16-bit RGB", {.width = 2, .height = 1, .bitDepth = 16, .samples = deep}, deepShown},
      {"16-bit RGB, linear gAMA",
       {.width = 2, .height = 1, .bitDepth = 16, .gamma = 1.0, .samples = deep},
       deepShown},
      {"8-bit RGB, gAMA 0.6",
       {.width = 2, .height = 1, .gamma = 0.6, .samples = {129, 18, 255, 0, 0, 127}},
       deepShown},
      {"16-bit RGB, Adam7", adam7, adam7Shown},
      {"8-bit RGBA, Adam7", adam7Alpha, adam7AlphaShown},
      {"8-bit grey and alpha",
       {.width = 3,
        .height = 2,
        .colour = PngColour::kGreyAlpha,
        .samples = {200, 255, 150, 100, 1, 128, 255, 0, 77, 255, 100, 200}},
       {{200, 200, 200}, {59, 59, 59}, {1, 1, 1}, {0, 0, 0}, {77, 77, 77}, {78, 78, 78}}},
      {"palette with partly transparent entries",
       {.width = 4,
        .height = 1,
        .colour = PngColour::kPalette,
        .palette = colours,
        .opacity = {255, 100, 0},  // the last entry has none: opaque
        .samples = {0, 1, 2, 3}},
       {{200, 100, 50}, {78, 39, 20}, {0, 0, 0}, {9, 9, 9}}},
      {"8-bit RGBA",
       {.width = 3,
        .height = 1,
        .colour = PngColour::kRgba,
        .samples = {200, 100, 50, 100, 255, 1, 128, 128, 10, 20, 30, 0}},
       {{78, 39, 20}, {128, 1, 64}, {0, 0, 0}}},
      {"16-bit RGBA",
       {.width = 1,
        .height = 1,
        .colour = PngColour::kRgba,
        .bitDepth = 16,
        .samples = {0xc8ff, 0x6400, 0x32ff, 0x64ff}},
       {{78, 39, 20}}},
  };
  for (const Case& c : cases) {
    std::optional<Picture> d = DecodePng(testing::MakePng(c.layout));
    ASSERT_TRUE(d.has_value()) << c.what;
    EXPECT_EQ(d->width, c.layout.width) << c.what;
    EXPECT_EQ(d->height, c.layout.height) << c.what;
    EXPECT_EQ(PixelsOf(*d), c.expected) << c.what;
  }
}

// A checksum error refuses the file, in an ancillary chunk as in a critical one.
// A damaged picture chunk refuses the file; a damaged side chunk is only dropped, as viewers do.
TEST(Png, ChecksumErrors) {
  const std::vector<uint8_t> png = testing::MakePng(
      {.width = 2, .height = 2, .gamma = 0.5, .samples = std::vector<uint16_t>(12, 99)});
  ASSERT_TRUE(DecodePng(png).has_value());
  for (auto [chunk, decodes] : {std::pair<std::string_view, bool>{"gAMA", true}, {"IDAT", false}}) {
    std::vector<uint8_t> broken = png;
    auto type = std::search(broken.begin(), broken.end(), chunk.begin(), chunk.end());
    ASSERT_NE(type, broken.end()) << chunk;
    const uint32_t length = uint32_t{type[-4]} << 24 | type[-3] << 16 | type[-2] << 8 | type[-1];
    type[4 + length] ^= 0x01;  // first byte of the checksum
    EXPECT_EQ(DecodePng(broken).has_value(), decodes) << chunk;
  }
}

TEST(Jpeg, RoundTripIsClose) {
  const Surface picture = testing::Solid(24, 16, {200, 100, 50});
  std::optional<Picture> d = DecodeJpeg(testing::JpegOf(picture));
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->width, 24);
  EXPECT_EQ(d->height, 16);
  for (auto [x, y] : {std::pair{0, 0}, {23, 15}, {11, 7}}) {
    const Rgb c = PixelOf(*d, x, y);
    EXPECT_NEAR(c.red, 200, 2);
    EXPECT_NEAR(c.green, 100, 2);
    EXPECT_NEAR(c.blue, 50, 2);
  }
  // Orientation: a picture dark at the top and bright at the bottom stays so.
  Surface split = testing::Solid(16, 16, {0, 0, 0});
  for (int y = 8; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) testing::SetPixel(split, x, y, {255, 255, 255});
  }
  d = DecodeJpeg(testing::JpegOf(split));
  ASSERT_TRUE(d.has_value());
  EXPECT_LT(PixelOf(*d, 3, 2).red, 10);
  EXPECT_GT(PixelOf(*d, 3, 13).red, 245);

  d = DecodeJpeg(testing::GrayJpegOf(5, 3, 77));
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(PixelOf(*d, 4, 2), (Rgb{77, 77, 77}));
}

TEST(Gif, FirstFrameThroughItsPalette) {
  GifLayout request{.screenWidth = 4,
                    .screenHeight = 3,
                    .width = 4,
                    .height = 3,
                    .palette = kPalette,
                    .indices = {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 1, 1},
                    .frames = 3};
  std::optional<Picture> d = DecodeGif(testing::MakeGif(request));
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->width, 4);
  EXPECT_EQ(d->height, 3);
  EXPECT_EQ(PixelOf(*d, 1, 0), (Rgb{255, 0, 0}));
  EXPECT_EQ(PixelOf(*d, 0, 1), (Rgb{10, 20, 30}));
  EXPECT_EQ(PixelOf(*d, 3, 2), (Rgb{255, 0, 0}));
}

TEST(Gif, InterlacedRowsLandInPlace) {
  GifLayout request{.screenWidth = 2,
                    .screenHeight = 11,
                    .width = 2,
                    .height = 11,
                    .interlaced = true,
                    .palette = kPalette};
  for (int y = 0; y < 11; ++y) request.indices.insert(request.indices.end(), {uint8_t(y % 4), 0});
  std::optional<Picture> d = DecodeGif(testing::MakeGif(request));
  ASSERT_TRUE(d.has_value());
  for (int y = 0; y < 11; ++y) EXPECT_EQ(PixelOf(*d, 0, y), kPalette[y % 4]) << "row " << y;
}

TEST(Gif, FrameSmallerThanTheScreenSitsOnTheBackground) {
  GifLayout request{.screenWidth = 5,
                    .screenHeight = 4,
                    .left = 2,
                    .top = 1,
                    .width = 2,
                    .height = 2,
                    .background = 3,
                    .palette = kPalette,
                    .indices = {1, 2, 2, 1}};
  std::optional<Picture> d = DecodeGif(testing::MakeGif(request));
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->width, 5);
  EXPECT_EQ(d->height, 4);
  EXPECT_EQ(PixelOf(*d, 0, 0), (Rgb{10, 20, 30}));
  EXPECT_EQ(PixelOf(*d, 2, 1), (Rgb{255, 0, 0}));
  EXPECT_EQ(PixelOf(*d, 3, 2), (Rgb{255, 0, 0}));
  EXPECT_EQ(PixelOf(*d, 4, 3), (Rgb{10, 20, 30}));

  // A frame reaching past the screen widens the picture.
  request.screenWidth = 3;
  request.screenHeight = 2;
  d = DecodeGif(testing::MakeGif(request));
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->width, 4);
  EXPECT_EQ(d->height, 3);
}

// A table that fills up without a clear code is legal: the encoder goes on with the 4096 codes it
// has, and so must the decoder, without defining more.
TEST(Gif, FullCodeTableWithoutClearCode) {
  GifLayout request{.screenWidth = 100, .screenHeight = 90, .width = 100, .height = 90};
  uint32_t seed = 12345;
  auto random = [&seed] { return (seed = seed * 1103515245 + 12345) >> 16 & 0xff; };
  for (int i = 0; i < 256; ++i) request.palette.push_back({int(random()), i, int(random())});
  // Random indices define about one code per pixel, so the table is full a little after pixel
  // 3838 and the rest is coded with it.
  for (int i = 0; i < 100 * 90; ++i) request.indices.push_back(static_cast<uint8_t>(random()));
  std::vector<Rgb> expected;
  for (uint8_t index : request.indices) expected.push_back(request.palette[index]);
  struct Case {
    const char* what;
    bool interlaced;
    std::vector<uint8_t> (*make)(const GifLayout&);
  } cases[] = {
      {"kept table", false, [](const GifLayout& r) { return testing::GifWithLzw(r); }},
      {"kept table, interlaced", true, [](const GifLayout& r) { return testing::GifWithLzw(r); }},
      {"giflib's encoder, which clears", false, testing::MakeGif},
  };
  for (const Case& c : cases) {
    request.interlaced = c.interlaced;
    std::optional<Picture> d = DecodeGif(c.make(request));
    ASSERT_TRUE(d.has_value()) << c.what;
    EXPECT_EQ(d->width, 100) << c.what;
    EXPECT_EQ(d->height, 90) << c.what;
    EXPECT_EQ(PixelsOf(*d), expected) << c.what;
  }
}

// The LZW minimum code size may be larger than the palette needs, up to 11, where the codes start
// at their 12-bit limit (other decoders show such files); 12 would need 13-bit codes.
TEST(Gif, EveryCodeSizeUpToTwelveBitCodes) {
  uint32_t seed = 99;
  auto random = [&seed] { return (seed = seed * 1103515245 + 12345) >> 16 & 0xff; };
  for (int colours : {2, 16}) {
    GifLayout request{.screenWidth = 100, .screenHeight = 100, .width = 100, .height = 100};
    for (int i = 0; i < colours; ++i) request.palette.push_back({int(random()), i, 7});
    // Random pixels fill the table, which at code size 11 holds only 2046 codes of its own.
    std::vector<Rgb> expected;
    for (int i = 0; i < 100 * 100; ++i) {
      request.indices.push_back(static_cast<uint8_t>(random() % colours));
      expected.push_back(request.palette[request.indices.back()]);
    }
    for (int size = colours == 2 ? 1 : 4; size <= 12; ++size) {
      for (bool interlaced : {false, true}) {
        request.interlaced = interlaced;
        std::optional<Picture> d = DecodeGif(testing::GifWithLzw(request, {}, size));
        if (size == 12) {
          EXPECT_FALSE(d.has_value()) << colours << " colours";
          continue;
        }
        ASSERT_TRUE(d.has_value()) << colours << " colours, code size " << size;
        EXPECT_EQ(PixelsOf(*d), expected) << colours << " colours, code size " << size;
      }
    }
  }
}

// Compressed data that stops before the frame is complete, with its blocks intact, shows what it
// holds; the rest of the frame stays on the background.
TEST(Gif, DataThatStopsEarlyLeavesTheBackground) {
  const GifLayout request{.screenWidth = 4,
                          .screenHeight = 2,
                          .width = 4,
                          .height = 2,
                          .background = 3,
                          .palette = kPalette,
                          .indices = {1, 2, 0, 1, 2, 2, 1, 0}};
  std::vector<uint8_t> cut = testing::GifLzw(request.indices, 2);
  cut.pop_back();  // it held the last pixel's code and the end code
  struct Case {
    const char* what;
    std::vector<uint8_t> lzw;
    size_t decoded;
  } cases[] = {
      {"end code after the first row", testing::GifLzw({1, 2, 0, 1}, 2), 4},
      // 3-bit codes clear, 1, then 7 while the next code to define is 6.
      {"code not defined yet", {0xcc, 0x01}, 1},
      {"data ending before the last code", cut, 7},
  };
  for (const Case& c : cases) {
    std::optional<Picture> d = DecodeGif(testing::GifWithLzw(request, c.lzw));
    ASSERT_TRUE(d.has_value()) << c.what;
    const std::vector<Rgb> pixels = PixelsOf(*d);
    ASSERT_EQ(pixels.size(), 8u);
    for (size_t i = 0; i < pixels.size(); ++i) {
      EXPECT_EQ(pixels[i], kPalette[i < c.decoded ? request.indices[i] : 3]) << c.what << " " << i;
    }
  }
}

TEST(Decoders, OversizedPicturesAreRefusedBeforeDecoding) {
  EXPECT_TRUE(DecodePng(PngClaiming(2, 2)).has_value());
  EXPECT_FALSE(DecodePng(PngClaiming(8193, 2)).has_value());
  EXPECT_FALSE(DecodePng(PngClaiming(2, 100000)).has_value());
  EXPECT_FALSE(DecodePng(PngClaiming(0x7fffffff, 0x7fffffff)).has_value());
  EXPECT_FALSE(DecodeJpeg(JpegClaiming(8193, 8)).has_value());
  EXPECT_FALSE(DecodeJpeg(JpegClaiming(65500, 65500)).has_value());
  // Within the limits but with data for 8 x 8 only: the missing rows make it a broken file.
  EXPECT_FALSE(DecodeJpeg(JpegClaiming(8000, 8000)).has_value());
  GifLayout request{.screenWidth = 9000,
                    .screenHeight = 2,
                    .width = 1,
                    .height = 1,
                    .palette = kPalette,
                    .indices = {1}};
  EXPECT_FALSE(DecodeGif(testing::MakeGif(request)).has_value());
  request.screenWidth = 1;
  request.left = 8192;  // the frame would widen the picture past the limit
  EXPECT_FALSE(DecodeGif(testing::MakeGif(request)).has_value());
  EXPECT_TRUE(PictureSizeAllowed(8192, 8192));
  EXPECT_FALSE(PictureSizeAllowed(8192, 8193));
  EXPECT_FALSE(PictureSizeAllowed(0, 1));
  EXPECT_FALSE(PictureSizeAllowed(-5, -5));
}

// Every prefix of a valid file is refused without a read past its end (checked by the sanitizer
// build); so are the signatures with nothing behind them.
TEST(Decoders, TruncatedAndGarbageFilesGiveNothing) {
  using Decoder = std::optional<Picture> (*)(std::span<const uint8_t>);
  struct Case {
    const char* what;
    Decoder decode;
    std::vector<uint8_t> file;
  } cases[] = {
      {"png", DecodePng, testing::PngOf(Gradient(20, 9))},
      {"jpeg", DecodeJpeg, testing::JpegOf(Gradient(20, 9))},
      {"gif", DecodeGif,
       testing::MakeGif({.screenWidth = 20,
                         .screenHeight = 2,
                         .width = 20,
                         .height = 2,
                         .palette = kPalette,
                         .indices = std::vector<uint8_t>(40, 2)})},
      {"gif with 12-bit codes", DecodeGif,
       testing::GifWithLzw({.screenWidth = 20,
                            .screenHeight = 2,
                            .width = 20,
                            .height = 2,
                            .palette = kPalette,
                            .indices = std::vector<uint8_t>(40, 2)},
                           {}, 11)},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.decode(c.file).has_value()) << c.what;
    for (size_t length = 0; length < c.file.size(); ++length) {
      std::vector<uint8_t> prefix(c.file.begin(), c.file.begin() + static_cast<ptrdiff_t>(length));
      // Once the picture data is complete, a missing end (the GIF trailer byte, the 12-byte
      // IEND chunk of a PNG) does not matter.
      if (c.decode == DecodeGif && length + 1 >= c.file.size()) continue;
      if (c.decode == DecodePng && length + 12 >= c.file.size()) continue;
      EXPECT_FALSE(c.decode(prefix).has_value()) << c.what << " cut to " << length;
    }
    std::vector<uint8_t> garbage(c.file.begin(), c.file.begin() + 8);
    garbage.resize(400, 0x5a);
    EXPECT_FALSE(c.decode(garbage).has_value()) << c.what;
  }
}

// A file cut short while it is read: the reader said its whole size, then the bytes stop.
class ShortReader final : public SequentialReader {
 public:
  ShortReader(std::span<const uint8_t> bytes, size_t delivered)
      : size_(bytes.size()), rest_(bytes.first(delivered)) {}
  size_t Read(std::span<uint8_t> out) override { return rest_.Read(out); }
  uint64_t Size() const override { return size_; }

 private:
  uint64_t size_;
  SpanReader rest_;
};

TEST(Decoders, AFileThatEndsWhileItIsReadGivesNothing) {
  struct Case {
    const char* what;
    std::optional<Picture> (*decode)(SequentialReader&);
    std::vector<uint8_t> file;
  } cases[] = {
      {"bmp", ReadBmpFrom, testing::BmpOf(Gradient(20, 9))},
      {"png", DecodePngFrom, testing::PngOf(Gradient(20, 9))},
      {"jpeg", DecodeJpegFrom, testing::JpegOf(Gradient(20, 9))},
      {"gif", DecodeGifFrom,
       testing::MakeGif({.screenWidth = 20,
                         .screenHeight = 2,
                         .width = 20,
                         .height = 2,
                         .palette = kPalette,
                         .indices = std::vector<uint8_t>(40, 2)})},
  };
  for (const Case& c : cases) {
    ShortReader whole(c.file, c.file.size());
    ASSERT_TRUE(c.decode(whole).has_value()) << c.what;
    // The end of a PNG (its IEND chunk) and of a GIF (its trailer) is not waited for.
    const size_t needed = c.file.size() - (c.decode == DecodePngFrom ? 12 : 1);
    for (size_t length = 0; length < needed; ++length) {
      ShortReader cut(c.file, length);
      EXPECT_FALSE(c.decode(cut).has_value()) << c.what << " ends at " << length;
    }
  }
}

}  // namespace
}  // namespace twd3
