#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "formats/disc_image.h"

namespace twd3 {

// A file of sectors without a sheet (.iso, or a lone .bin, .img, .mdf): one data track from
// sector 0, of 2048-byte sectors, or of raw 2352-byte sectors when it starts with the sync
// pattern of one.
std::unique_ptr<DiscImage> ReadPlainImage(DiscFile file, std::string& error);
std::unique_ptr<DiscImage> OpenPlainImage(const std::filesystem::path& path, std::string& error);

}  // namespace twd3
