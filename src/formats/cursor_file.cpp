#include "formats/cursor_file.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "formats/bytes.h"

namespace twd3 {
namespace {

constexpr size_t kDirHeaderSize = 6;
constexpr size_t kDirEntrySize = 16;
constexpr int kMaxEntries = 64;
constexpr uint32_t kOpaque = 0xFF000000u;

bool IsPng(std::span<const uint8_t> d) {
  static constexpr uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return d.size() >= 8 && std::memcmp(d.data(), kSig, 8) == 0;
}

std::optional<CursorImage> DecodePng(std::span<const uint8_t> d) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, d.data(), d.size())) return std::nullopt;
  if (image.width == 0 || image.height == 0 || image.width > CursorImage::kMaxSide ||
      image.height > CursorImage::kMaxSide) {
    png_image_free(&image);
    return std::nullopt;
  }
  // BGRA bytes are 0xAARRGGBB words on a little-endian machine; spell it out to stay portable.
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  CursorImage out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.argb.resize(static_cast<size_t>(out.width) * out.height);
  for (size_t i = 0; i < out.argb.size(); ++i) {
    const uint8_t* p = &bytes[i * 4];
    out.argb[i] = static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[2]) << 16 |
                  static_cast<uint32_t>(p[1]) << 8 | p[0];
  }
  return out;
}

// A device-independent bitmap as icons and cursors store it: the colour (XOR) picture followed by
// a 1-bit AND mask, the header's height counting both.
std::optional<CursorImage> DecodeDib(std::span<const uint8_t> d) {
  if (d.size() < 40) return std::nullopt;
  uint32_t headerSize = Le32(d.data());
  if (headerSize < 40 || headerSize > d.size()) return std::nullopt;
  int32_t width = static_cast<int32_t>(Le32(d.data() + 4));
  int32_t doubleHeight = static_cast<int32_t>(Le32(d.data() + 8));
  uint16_t planes = Le16(d.data() + 12);
  uint16_t bpp = Le16(d.data() + 14);
  uint32_t compression = Le32(d.data() + 16);
  uint32_t colorsUsed = Le32(d.data() + 32);
  if (planes != 1 || compression != 0) return std::nullopt;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return std::nullopt;
  if (width <= 0 || width > CursorImage::kMaxSide) return std::nullopt;
  if (doubleHeight <= 0 || doubleHeight % 2 != 0 || doubleHeight / 2 > CursorImage::kMaxSide) {
    return std::nullopt;
  }
  const int w = width;
  const int h = doubleHeight / 2;

  size_t at = headerSize;
  std::vector<uint32_t> palette;
  if (bpp <= 8) {
    size_t entries = size_t{1} << bpp;
    if (colorsUsed != 0 && colorsUsed < entries) entries = colorsUsed;
    if (d.size() - at < entries * 4) return std::nullopt;
    for (size_t i = 0; i < entries; ++i)
      palette.push_back(Le32(d.data() + at + i * 4) & 0x00FFFFFFu);
    at += entries * 4;
  }

  const size_t xorStride = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
  const size_t andStride = ((static_cast<size_t>(w) + 31) / 32) * 4;
  const size_t xorSize = xorStride * h;
  const size_t andSize = andStride * h;
  if (d.size() - at < xorSize) return std::nullopt;
  std::span<const uint8_t> xorBits = d.subspan(at, xorSize);
  at += xorSize;
  // A 32-bit picture with alpha may come without its mask; every other one needs it.
  bool haveMask = d.size() - at >= andSize;
  std::span<const uint8_t> andBits = haveMask ? d.subspan(at, andSize) : std::span<const uint8_t>();

  CursorImage out;
  out.width = w;
  out.height = h;
  out.argb.assign(static_cast<size_t>(w) * h, 0);
  bool anyAlpha = false;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = xorBits.data() + static_cast<size_t>(h - 1 - y) * xorStride;
    for (int x = 0; x < w; ++x) {
      uint32_t rgb = 0;
      uint32_t alpha = 0;
      switch (bpp) {
        case 1:
        case 4:
        case 8: {
          size_t bit = static_cast<size_t>(x) * bpp;
          unsigned index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
          rgb = index < palette.size() ? palette[index] : 0;
          break;
        }
        case 24: {
          const uint8_t* p = row + static_cast<size_t>(x) * 3;
          rgb = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
          break;
        }
        case 32: {
          const uint8_t* p = row + static_cast<size_t>(x) * 4;
          rgb = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
          alpha = p[3];
          if (alpha != 0) anyAlpha = true;
          break;
        }
      }
      out.argb[static_cast<size_t>(y) * w + x] = alpha << 24 | rgb;
    }
  }

  if (bpp == 32 && anyAlpha) return out;  // the alpha channel wins over the mask
  if (!haveMask) return std::nullopt;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = andBits.data() + static_cast<size_t>(h - 1 - y) * andStride;
    for (int x = 0; x < w; ++x) {
      bool transparent = (row[x / 8] >> (7 - x % 8)) & 1;
      uint32_t& px = out.argb[static_cast<size_t>(y) * w + x];
      uint32_t rgb = px & 0x00FFFFFFu;
      if (!transparent) {
        px = kOpaque | rgb;
      } else if (rgb != 0) {
        // Mask set over a colour inverts the screen, which a colour cursor cannot do; black keeps
        // such outlines visible on the usual light backgrounds.
        px = kOpaque;
      } else {
        px = 0;
      }
    }
  }
  return out;
}

}  // namespace

std::optional<CursorImage> ParseCursorFile(std::span<const uint8_t> data) {
  if (data.size() < kDirHeaderSize) return std::nullopt;
  if (Le16(data.data()) != 0 || Le16(data.data() + 2) != 2) return std::nullopt;
  int count = Le16(data.data() + 4);
  if (count == 0 || data.size() < kDirHeaderSize + static_cast<size_t>(count) * kDirEntrySize) {
    return std::nullopt;
  }
  if (count > kMaxEntries) count = kMaxEntries;

  std::optional<CursorImage> best;
  int bestScore = 0;
  for (int i = 0; i < count; ++i) {
    size_t e = kDirHeaderSize + static_cast<size_t>(i) * kDirEntrySize;
    int hotX = Le16(data.data() + e + 4);
    int hotY = Le16(data.data() + e + 6);
    uint32_t size = Le32(data.data() + e + 8);
    uint32_t offset = Le32(data.data() + e + 12);
    if (offset > data.size() || size > data.size() - offset || size == 0) continue;
    std::span<const uint8_t> blob = data.subspan(offset, size);
    std::optional<CursorImage> image = IsPng(blob) ? DecodePng(blob) : DecodeDib(blob);
    if (!image) continue;
    image->hotX = std::min(hotX, image->width - 1);
    image->hotY = std::min(hotY, image->height - 1);
    // Nearest to 32x32 wins; the earlier entry wins a tie.
    int score = -(std::abs(image->width - 32) + std::abs(image->height - 32));
    if (!best || score > bestScore) {
      best = std::move(image);
      bestScore = score;
    }
  }
  return best;
}

}  // namespace twd3
