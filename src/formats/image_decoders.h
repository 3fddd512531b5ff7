#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "formats/picture.h"
#include "formats/sequential_reader.h"

namespace twd3 {

// Each returns nothing for data it cannot decode completely, unless said otherwise. Which one a
// file is given to: formats/picture_formats.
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
