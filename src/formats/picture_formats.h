#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "formats/picture.h"
#include "formats/sequential_reader.h"

namespace twd3 {

// A picture format an image plug-in may stand for, in one row: how its files begin, its decoder,
// what a plug-in's file name says of it, and the plug-in a twd3.def line would name for it.
struct PictureFormat {
  std::string_view name;
  std::array<std::string_view, 2> signatures;   // any one of them begins the file
  std::array<std::string_view, 2> pluginWords;  // lower case, found anywhere in a plug-in's name
  std::string_view plugin;
  std::optional<Picture> (*decode)(SequentialReader& file);
};

// The first bytes that tell every format apart: the longest signature.
inline constexpr size_t kMaxSignatureBytes = 8;

// Every format, in the order a plug-in's name is matched against them.
std::span<const PictureFormat> PictureFormats();

// The format a file's first bytes announce; null for none.
const PictureFormat* FormatOfBytes(std::span<const uint8_t> bytes);
// The format an image plug-in of that file name decodes ("Ifjpeg.spi" is JPEG's); null for none.
const PictureFormat* FormatOfPlugin(std::string_view pluginFile);

}  // namespace twd3
