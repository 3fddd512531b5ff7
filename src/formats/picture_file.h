#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

namespace twd3 {

// Writes a picture of bottom-up rows (three bytes blue, green, red, each row padded to a multiple
// of four bytes) as a 24-bit BMP (".bmp") or an RGB PNG (any other name). When the file cannot be
// written, returns why and leaves no partly written file behind.
std::error_code WritePictureFile(std::span<const uint8_t> bgr, int width, int height,
                                 const std::filesystem::path& path);

// The same picture as the bytes of such a file, in memory: a BMP when `name` ends in ".bmp",
// else a PNG. Nothing when the picture does not fit its size.
std::optional<std::vector<uint8_t>> EncodePictureFile(std::span<const uint8_t> bgr, int width,
                                                      int height,
                                                      const std::filesystem::path& name);

}  // namespace twd3
