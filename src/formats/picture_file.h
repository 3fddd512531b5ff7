#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>

namespace twd3 {

// Writes a picture of bottom-up rows (three bytes blue, green, red, each row padded to a multiple
// of four bytes) as a 24-bit BMP (".bmp") or an RGB PNG (any other name). When the file cannot be
// written, returns why and leaves no partly written file behind.
std::error_code WritePictureFile(std::span<const uint8_t> bgr, int width, int height,
                                 const std::filesystem::path& path);

}  // namespace twd3
