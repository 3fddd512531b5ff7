#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "formats/picture.h"
#include "formats/sequential_reader.h"

namespace twd3 {

enum class ImageFormat { kUnknown, kBmp, kJpeg, kGif, kPng };

// The format a file's first bytes announce.
ImageFormat DetectImageFormat(std::span<const uint8_t> bytes);
// The format an image plug-in of that file name decodes ("Ifjpeg.spi" -> kJpeg), if it names one.
ImageFormat FormatOfPlugin(std::string_view pluginFile);

// Each returns nothing for data it cannot decode completely, unless said otherwise.
std::optional<Picture> DecodeJpeg(std::span<const uint8_t> bytes);
// The first frame, placed on the file's logical screen; transparency is ignored. Compressed data
// that stops before the frame is complete (an early end code, a code not defined yet) leaves the
// rest of it on the background, as other viewers show it.
std::optional<Picture> DecodeGif(std::span<const uint8_t> bytes);
// Samples as stored, without gamma correction, 16-bit ones by their high byte; alpha is composed
// over black.
std::optional<Picture> DecodePng(std::span<const uint8_t> bytes);

// The same from a file as it is read: JPEG and PNG are decoded as their bytes arrive; a GIF,
// whose frame is gathered whole first, is read whole.
std::optional<Picture> DecodeJpegFrom(SequentialReader& reader);
std::optional<Picture> DecodeGifFrom(SequentialReader& reader);
std::optional<Picture> DecodePngFrom(SequentialReader& reader);

}  // namespace twd3
