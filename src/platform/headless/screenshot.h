#pragma once

#include <filesystem>

#include "platform/frame.h"

namespace twd3 {

// Writes the client area as a 24-bit BMP (".bmp") or an RGB PNG (any other name). False when the
// file cannot be written.
bool WriteScreenshot(const ClientFrame& frame, const std::filesystem::path& path);

}  // namespace twd3
