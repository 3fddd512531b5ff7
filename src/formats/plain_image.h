#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "formats/disc_image.h"

namespace twd3 {

// A file of sectors without a sheet (.iso, or a lone .bin, .img, .mdf): one data track from
// sector 0, of 2048-byte sectors, or of raw 2352-byte sectors (with 96 bytes of subchannel data
// after each, as a lone .mdf may keep them) when it holds the sync pattern of one. A file that
// ends with a Nero image's footer, whatever its name, is read as one (formats/nero_image).
std::unique_ptr<DiscImage> ReadPlainImage(DiscFile file, std::string& error);
std::unique_ptr<DiscImage> OpenPlainImage(const std::filesystem::path& path, std::string& error);

}  // namespace twd3
