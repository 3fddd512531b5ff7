#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "formats/disc_image.h"
#include "formats/image_file.h"

namespace twd3 {

// An Alcohol 120% .mds (version 1): a binary table of sessions and tracks; the sectors are in
// the .mdf it names ("*.mdf": the one of the same name beside it). What a CD image needs is read;
// DVD descriptors and copy-protection data are not.
struct MdsTrack {
  int point = 0;  // the track number
  uint8_t mode = 0;
  uint8_t subchannel = 0;  // 8: 96 bytes of subchannel data after each sector
  uint8_t adrControl = 0;
  uint16_t sectorSize = 0;  // bytes a sector takes in the .mdf, subchannel included
  uint32_t startSector = 0;
  uint64_t startOffset = 0;  // byte of the first sector in the .mdf
  bool hasExtra = false;     // pregap and length known
  uint32_t pregap = 0;
  uint32_t length = 0;
  std::string fileName;  // as the footer names it (UTF-8)
};

struct MdsSession {
  int32_t start = 0;
  int32_t end = 0;  // the lead-out
  std::vector<MdsTrack> tracks;
};

struct MdsDescriptor {
  std::vector<MdsSession> sessions;
};

// Every offset and count is checked against the bytes before it is followed.
bool ParseMds(std::span<const uint8_t> bytes, MdsDescriptor& mds, std::string& error);

// The disc, its sectors read through `open` by the file names the descriptor gives.
std::unique_ptr<DiscImage> BuildMdsImage(const MdsDescriptor& mds, std::string_view mdsName,
                                         const ImageFileOpener& open, std::string& error);
// Reads the .mds at `path` and the .mdf it names beside it.
std::unique_ptr<DiscImage> OpenMdsImage(const std::filesystem::path& path, std::string& error);

}  // namespace twd3
