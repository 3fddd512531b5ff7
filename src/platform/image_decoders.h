#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace twd3 {

// No picture may be larger than this, whatever its file claims: checked before allocating.
inline constexpr int kMaxPictureSide = 8192;
inline constexpr uint64_t kMaxPictureBytes = uint64_t{256} << 20;

// True when a width x height picture of 24-bit rows fits the limits above.
bool PictureSizeAllowed(int64_t width, int64_t height);

// A decoded picture in the layout of the engine's surfaces: rows bottom-up, each padded to a
// multiple of four bytes, three bytes per pixel (blue, green, red).
struct DecodedPicture {
  int width = 0;
  int height = 0;
  int stride = 0;
  std::vector<uint8_t> pixels;
};

enum class ImageFormat { kUnknown, kBmp, kJpeg, kGif, kPng };

// The format a file's first bytes announce.
ImageFormat DetectImageFormat(std::span<const uint8_t> bytes);
// The format an image plug-in of that file name decodes ("Ifjpeg.spi" -> kJpeg), if it names one.
ImageFormat FormatOfPlugin(std::string_view pluginFile);

// Each returns nothing for data it cannot decode completely, unless said otherwise.
std::optional<DecodedPicture> DecodeJpeg(std::span<const uint8_t> bytes);
// The first frame, placed on the file's logical screen; transparency is ignored. Compressed data
// that stops before the frame is complete (an early end code, a code not defined yet) leaves the
// rest of it on the background, as other viewers show it.
std::optional<DecodedPicture> DecodeGif(std::span<const uint8_t> bytes);
// Samples as stored, without gamma correction, 16-bit ones by their high byte; alpha is composed
// over black.
std::optional<DecodedPicture> DecodePng(std::span<const uint8_t> bytes);

}  // namespace twd3
