#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "graphics/surface.h"

namespace twd3::testing {

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
  bool operator==(const Rgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.red << "," << c.green << "," << c.blue << ")";
}

inline Rgb PixelOf(const Picture& s, int x, int y) {
  const uint8_t* p = s.At(x, y);
  return {p[2], p[1], p[0]};
}
inline void SetPixel(Picture& s, int x, int y, Rgb c) {
  uint8_t* p = s.At(x, y);
  p[0] = static_cast<uint8_t>(c.blue);
  p[1] = static_cast<uint8_t>(c.green);
  p[2] = static_cast<uint8_t>(c.red);
}
inline Surface Solid(int width, int height, Rgb c) {
  Surface s = Surface::Create(width, height);
  s.Fill(static_cast<uint8_t>(c.red), static_cast<uint8_t>(c.green), static_cast<uint8_t>(c.blue));
  return s;
}
// A picture in which every pixel differs: red = x, green = y, blue = x + y (mod 256).
Surface Gradient(int width, int height);

// A Windows bitmap file. Fields left unset take the values of a well-formed file.
struct BmpLayout {
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bits = 24;
  uint32_t compression = 0;
  uint32_t coloursUsed = 0;
  uint32_t headerSize = 40;
  std::optional<uint32_t> pixelOffset;  // default: right behind `table`
  std::vector<uint8_t> table;           // colour table and/or masks, as stored
  std::vector<uint8_t> pixels;          // pixel rows as stored, padding included
};
std::vector<uint8_t> MakeBmp(const BmpLayout& request);
// A 24-bit file of `s`, rows bottom-up.
std::vector<uint8_t> BmpOf(const Picture& s);

std::vector<uint8_t> PngOf(const Picture& s);
// An RGBA PNG: every pixel `colour` with the given alpha.
std::vector<uint8_t> PngWithAlpha(int width, int height, Rgb colour, uint8_t alpha);
// A PNG written with libpng's regular API, to reach what the simplified one cannot: 16-bit
// samples, gAMA, Adam7, palettes with transparency.
enum class PngColour { kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6 };
struct PngLayout {
  int width = 0;
  int height = 0;
  PngColour colour = PngColour::kRgb;
  int bitDepth = 8;  // 8 or 16
  bool interlaced = false;
  std::optional<double> gamma;    // written as a gAMA chunk
  std::vector<Rgb> palette;       // PLTE
  std::vector<uint8_t> opacity;   // tRNS of a palette picture
  std::vector<uint16_t> samples;  // top-down, channel by channel, each of bitDepth bits
};
std::vector<uint8_t> MakePng(const PngLayout& request);
std::vector<uint8_t> JpegOf(const Picture& s, int quality = 100);
std::vector<uint8_t> GrayJpegOf(int width, int height, uint8_t grey);
// A GIF whose palette is `palette` and whose only frame is `indices` (width x height, top-down),
// at (left, top) of a screenWidth x screenHeight logical screen.
struct GifLayout {
  int screenWidth = 0;
  int screenHeight = 0;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool interlaced = false;
  int background = 0;
  std::vector<Rgb> palette;  // a power of two entries
  std::vector<uint8_t> indices;
  int frames = 1;  // further frames repeat the first with every index 0
};
std::vector<uint8_t> MakeGif(const GifLayout& request);
// GIF frame data as our own LZW encoder packs it (before the cut into sub-blocks). Unlike giflib's,
// it never clears a full table: once all 4096 codes are defined it goes on coding with them.
std::vector<uint8_t> GifLzw(const std::vector<uint8_t>& indices, int minimumCodeSize);
// The first frame of MakeGif's file, with `lzw` as its compressed data; when `lzw` is empty,
// GifLzw of the indices in the order the frame stores its rows. The LZW minimum code size is
// `minimumCodeSize`, or when 0 the palette's bits (at least 2, as encoders write it).
std::vector<uint8_t> GifWithLzw(const GifLayout& request, std::vector<uint8_t> lzw = {},
                                int minimumCodeSize = 0);

enum class ArchiveKind { kZip, kSevenZip, kTar, kTarGz, kTarBz2 };
using ArchiveFiles = std::vector<std::pair<std::string, std::vector<uint8_t>>>;
// Entries whose name ends in "/" become folders.
std::vector<uint8_t> MakeArchive(ArchiveKind kind, const ArchiveFiles& files);

}  // namespace twd3::testing
