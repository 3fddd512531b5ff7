#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "formats/cue_sheet.h"
#include "formats/disc_image.h"

namespace twd3 {

// Opens a disc image by whichever of its files the player names: .cue, .ccd (CloneCD), .mds
// (Alcohol 120%) or .iso; a .bin, .img or .mdf through the sheet of the same name beside it when
// there is one, else as a plain image. Other names are told by their first bytes. A cdrdao .toc
// is refused with advice.
std::unique_ptr<DiscImage> OpenDiscImage(const std::filesystem::path& path, std::string& error,
                                         const CueOptions& options = {});

}  // namespace twd3
