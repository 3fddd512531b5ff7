#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/disc_image.h"
#include "formats/image_file.h"

namespace twd3 {

// A CloneCD .ccd: the disc's table of contents as an INI file, its sectors in the .img beside it
// (2352 bytes each from sector 0; the .sub with the subchannels is not needed).
struct CloneCdEntry {
  int session = 0;
  int point = 0;  // 1..99 a track; 0xa0, 0xa1 first and last track; 0xa2 the lead-out
  int adr = 1;
  int control = 0;  // bit 2 set: a data track
  std::optional<int64_t> plba;
  int pmin = 0, psec = 0, pframe = 0;
  int line = 0;
};

struct CloneCdTrackSection {
  int number = 0;
  std::optional<int> mode;  // MODE: 0 audio, 1, 2
  std::optional<int64_t> index0, index1;
  int line = 0;
};

struct CloneCdToc {
  bool scrambled = false;  // DataTracksScrambled
  std::vector<CloneCdEntry> entries;
  std::vector<CloneCdTrackSection> tracks;
};

bool ParseCloneCd(std::string_view text, CloneCdToc& toc, std::string& error);

// The disc of the first session, its sectors in `img`.
std::unique_ptr<DiscImage> BuildCloneCdImage(const CloneCdToc& toc, std::string_view ccdName,
                                             DiscFile img, std::string& error);
// Reads the .ccd at `path` with the .img of the same name beside it.
std::unique_ptr<DiscImage> OpenCloneCdImage(const std::filesystem::path& path, std::string& error);

}  // namespace twd3
