#pragma once

#include <filesystem>
#include <system_error>

#include "platform/frame.h"

namespace twd3 {

// Writes the client area as a 24-bit BMP (".bmp") or an RGB PNG (any other name). When the file
// cannot be written, returns why and leaves no partly written file behind.
std::error_code WriteScreenshot(const ClientFrame& frame, const std::filesystem::path& path);

}  // namespace twd3
