#include "formats/bmp_reader.h"

#include <gtest/gtest.h>

#include <climits>

#include "support/test_pictures.h"

// The cases name only the fields that matter to them; the others keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace twd3 {
namespace {

using testing::BmpLayout;
using testing::MakeBmp;
using testing::PixelOf;
using testing::Rgb;

// Colour-table entries as stored: blue, green, red, reserved.
std::vector<uint8_t> Table(std::initializer_list<Rgb> colours) {
  std::vector<uint8_t> t;
  for (const Rgb& c : colours) {
    t.insert(t.end(), {static_cast<uint8_t>(c.blue), static_cast<uint8_t>(c.green),
                       static_cast<uint8_t>(c.red), 0});
  }
  return t;
}

std::vector<uint8_t> Masks(uint32_t red, uint32_t green, uint32_t blue) {
  std::vector<uint8_t> t;
  for (uint32_t m : {red, green, blue}) {
    for (int i = 0; i < 4; ++i) t.push_back(static_cast<uint8_t>(m >> (8 * i)));
  }
  return t;
}

std::vector<uint8_t> SixteenGreys() {
  std::vector<uint8_t> t;
  for (int i = 0; i < 16; ++i) {
    t.insert(t.end(), {static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i),
                       static_cast<uint8_t>(i * 16), 0});
  }
  return t;
}

constexpr Rgb kA{10, 20, 30}, kB{200, 150, 100}, kC{1, 2, 3}, kBlack{0, 0, 0};

struct Expect {
  int x, y;
  Rgb colour;
};

struct DepthCase {
  const char* what;
  BmpLayout request;
  int width, height;
  std::vector<Expect> pixels;
};

TEST(BmpReader, ReadsEveryDepthAsTwentyFourBits) {
  const DepthCase cases[] = {
      {"1 bit, rows bottom-up",
       {.width = 10,
        .height = 2,
        .bits = 1,
        .table = Table({kA, kB}),
        .pixels = {0x00, 0x00, 0, 0, 0xa0, 0x40, 0, 0}},
       10,
       2,
       {{0, 0, kB}, {1, 0, kA}, {2, 0, kB}, {8, 0, kA}, {9, 0, kB}, {0, 1, kA}, {9, 1, kA}}},
      {"4 bits",
       {.width = 3, .height = 1, .bits = 4, .table = SixteenGreys(), .pixels = {0xf1, 0x70, 0, 0}},
       3,
       1,
       {{0, 0, {240, 15, 240}}, {1, 0, {16, 1, 254}}, {2, 0, {112, 7, 248}}}},
      {"8 bits, short table, top-down",
       {.width = 2,
        .height = -2,
        .bits = 8,
        .coloursUsed = 3,
        .table = Table({kA, kB, kC}),
        .pixels = {1, 200, 0, 0, 2, 0, 0, 0}},
       2,
       2,
       {{0, 0, kB}, {1, 0, kBlack}, {0, 1, kC}, {1, 1, kA}}},
      {"16 bits, 5-5-5",
       {.width = 3, .height = 1, .bits = 16, .pixels = {0xff, 0x7f, 0x00, 0x7c, 0x10, 0x02, 0, 0}},
       3,
       1,
       {{0, 0, {255, 255, 255}}, {1, 0, {255, 0, 0}}, {2, 0, {0, 132, 132}}}},
      {"16 bits, 5-6-5 masks",
       {.width = 3,
        .height = 1,
        .bits = 16,
        .compression = 3,
        .table = Masks(0xf800, 0x07e0, 0x001f),
        .pixels = {0x00, 0xf8, 0x00, 0x04, 0x1f, 0x00, 0, 0}},
       3,
       1,
       {{0, 0, {255, 0, 0}}, {1, 0, {0, 130, 0}}, {2, 0, {0, 0, 255}}}},
      {"24 bits, rows bottom-up",
       {.width = 2,
        .height = 2,
        .bits = 24,
        .pixels = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}},
       2,
       2,
       {{0, 1, {3, 2, 1}}, {1, 1, {6, 5, 4}}, {0, 0, {9, 8, 7}}, {1, 0, {12, 11, 10}}}},
      {"32 bits",
       {.width = 2, .height = 1, .bits = 32, .pixels = {1, 2, 3, 99, 4, 5, 6, 0}},
       2,
       1,
       {{0, 0, {3, 2, 1}}, {1, 0, {6, 5, 4}}}},
      {"32 bits, masks in red-green-blue-unused order",
       {.width = 1,
        .height = 1,
        .bits = 32,
        .compression = 3,
        .table = Masks(0xff000000, 0x00ff0000, 0x0000ff00),
        .pixels = {0x00, 0x33, 0x22, 0x11}},
       1,
       1,
       {{0, 0, {0x11, 0x22, 0x33}}}},
      {"long header with pixels where it says",
       {.width = 1,
        .height = 1,
        .bits = 24,
        .headerSize = 124,
        .pixelOffset = 14 + 124 + 10,
        .pixels = {5, 6, 7, 0}},
       1,
       1,
       {{0, 0, {7, 6, 5}}}},
      {"long header with pixels far past it (the head a reader keeps)",
       {.width = 1,
        .height = 1,
        .bits = 24,
        .headerSize = 124,
        .pixelOffset = 14 + 124 + 9000,
        .pixels = {5, 6, 7, 0}},
       1,
       1,
       {{0, 0, {7, 6, 5}}}},
      {"last row without its padding",
       {.width = 1, .height = 2, .bits = 24, .pixels = {1, 1, 1, 0, 2, 2, 2}},
       1,
       2,
       {{0, 0, {2, 2, 2}}, {0, 1, {1, 1, 1}}}},
  };
  for (const DepthCase& c : cases) {
    std::optional<Picture> s = ReadBmp(MakeBmp(c.request));
    ASSERT_TRUE(s.has_value()) << c.what;
    EXPECT_EQ(s->width, c.width) << c.what;
    EXPECT_EQ(s->height, c.height) << c.what;
    for (const Expect& e : c.pixels) {
      EXPECT_EQ(PixelOf(*s, e.x, e.y), e.colour) << c.what << " at " << e.x << "," << e.y;
    }
  }
}

TEST(BmpReader, ShortHeaderPixelsFollowTheTableWhateverTheOffsetSays) {
  BmpLayout request{.width = 1,
                    .height = 1,
                    .bits = 8,
                    .coloursUsed = 2,
                    .table = Table({kA, kB}),
                    .pixels = {1, 0, 0, 0}};
  std::vector<uint8_t> file = MakeBmp(request);
  file[10] = 0xff;  // the pixel-data offset lies
  std::optional<Picture> s = ReadBmp(file);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(PixelOf(*s, 0, 0), kB);
}

TEST(BmpReader, FileTooLargeOrLargeRoundTrip) {
  const Surface picture = testing::Gradient(640, 480);
  std::optional<Picture> s = ReadBmp(testing::BmpOf(picture));
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->pixels, picture.pixels);
}

TEST(BmpReader, MalformedFilesGiveNothing) {
  const BmpLayout good{.width = 2,
                       .height = 2,
                       .bits = 8,
                       .coloursUsed = 2,
                       .table = Table({kA, kB}),
                       .pixels = std::vector<uint8_t>(8, 1)};
  ASSERT_TRUE(ReadBmp(MakeBmp(good)).has_value());
  struct Case {
    const char* what;
    BmpLayout request;
  } cases[] = {
      {"run-length 8", {.width = 2, .height = 2, .bits = 8, .compression = 1, .pixels = {0, 1}}},
      {"run-length 4", {.width = 2, .height = 2, .bits = 4, .compression = 2, .pixels = {0, 1}}},
      {"embedded JPEG", {.width = 2, .height = 2, .bits = 24, .compression = 4, .pixels = {0xff}}},
      {"masks on 24 bits",
       {.width = 1,
        .height = 1,
        .bits = 24,
        .compression = 3,
        .table = Masks(1, 2, 4),
        .pixels = {0, 0, 0, 0}}},
      {"masks with holes",
       {.width = 1,
        .height = 1,
        .bits = 16,
        .compression = 3,
        .table = Masks(0x0f0f, 0x00f0, 1),
        .pixels = {0, 0, 0, 0}}},
      {"2 bits", {.width = 4, .height = 1, .bits = 2, .pixels = {0, 0, 0, 0}}},
      {"0 bits", {.width = 4, .height = 1, .bits = 0, .pixels = {0, 0, 0, 0}}},
      {"zero width", {.width = 0, .height = 1, .pixels = {0, 0, 0, 0}}},
      {"negative width", {.width = -1, .height = 1, .pixels = {0, 0, 0, 0}}},
      {"zero height", {.width = 1, .height = 0, .pixels = {0, 0, 0, 0}}},
      {"most negative height", {.width = 1, .height = INT32_MIN, .pixels = {0, 0, 0, 0}}},
      {"wider than allowed", {.width = 8193, .height = 1, .pixels = std::vector<uint8_t>(24580)}},
      {"huge, with no pixels", {.width = 100000, .height = 100000, .pixels = {1, 2, 3}}},
      {"huge 32-bit", {.width = 0x40000000, .height = 0x40000000, .bits = 32, .pixels = {1}}},
      {"old 12-byte header", {.width = 1, .height = 1, .headerSize = 12, .pixels = {0, 0, 0, 0}}},
      {"header longer than the file", {.width = 1, .height = 1, .headerSize = 900, .pixels = {}}},
      {"more colours than the depth has",
       {.width = 1,
        .height = 1,
        .bits = 1,
        .coloursUsed = 3,
        .table = Table({kA, kB, kC}),
        .pixels = {0, 0, 0, 0}}},
      {"colour table cut short",
       {.width = 1, .height = 1, .bits = 8, .coloursUsed = 200, .table = Table({kA})}},
      {"pixel rows cut short",
       {.width = 2, .height = 2, .bits = 24, .pixels = std::vector<uint8_t>(8 + 5)}},
  };
  for (const Case& c : cases) EXPECT_FALSE(ReadBmp(MakeBmp(c.request)).has_value()) << c.what;
  EXPECT_FALSE(ReadBmp({}).has_value());
  std::vector<uint8_t> header = MakeBmp(good);
  header.resize(53);
  EXPECT_FALSE(ReadBmp(header).has_value());
}

// Every prefix of a file: nothing until the last row is complete, and never a read past the end
// (the sanitizer build checks that).
TEST(BmpReader, EveryTruncationIsRejectedCleanly) {
  for (uint16_t bits : {1, 4, 8, 16, 24, 32}) {
    BmpLayout request{.width = 5, .height = 3, .bits = bits};
    if (bits <= 8) request.table = std::vector<uint8_t>(4u << bits, 7);
    const size_t stride = (bits * 5 + 31) / 32 * 4;
    request.pixels = std::vector<uint8_t>(stride * 3, 0x55);
    const std::vector<uint8_t> file = MakeBmp(request);
    const size_t needed = file.size() - stride + (bits * 5 + 7) / 8;
    for (size_t length = 0; length <= file.size(); ++length) {
      std::vector<uint8_t> prefix(file.begin(), file.begin() + static_cast<ptrdiff_t>(length));
      EXPECT_EQ(ReadBmp(prefix).has_value(), length >= needed) << bits << " bits, " << length;
    }
  }
}

}  // namespace
}  // namespace twd3
