#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "formats/picture.h"
#include "formats/sequential_reader.h"

namespace twd3 {

// Reads an uncompressed Windows bitmap of 1, 4, 8, 16, 24 or 32 bits per pixel, stored bottom-up
// or top-down (16 and 32 bits also with channel masks), as a 24-bit picture. Anything else —
// run-length compression, headers that contradict the file, truncated pixel data, pictures beyond
// the size limits — gives nothing.
std::optional<Picture> ReadBmp(std::span<const uint8_t> bytes);
// The same from a file as it is read, row by row into the picture.
std::optional<Picture> ReadBmpFrom(SequentialReader& reader);

}  // namespace twd3
