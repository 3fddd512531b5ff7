// The ISO 9660 file system on any sectors: the input is the image from sector 16 on (the system
// area before it is zeros). Mounted, walked with every file's first bytes read, the game folder
// looked for, and a few paths looked up.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/disc_game_folder.h"
#include "formats/iso9660_fs.h"
#include "formats/plain_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image(16 * 2048);
  image.insert(image.end(), data, data + size);
  // Seeds end at their last sector that is not empty: the volume's size, when near, gives back
  // the zeros (further off, the image is one cut short, which is refused as such).
  if (size >= 88) {
    const uint64_t claimed = uint64_t(data[80]) | uint64_t(data[81]) << 8 |
                             uint64_t(data[82]) << 16 | uint64_t(data[83]) << 24;
    const uint64_t have = image.size() / 2048;
    if (claimed > have && claimed <= have + 64) image.resize(claimed * 2048);
  }
  std::string error;
  std::unique_ptr<twd3::DiscImage> disc =
      twd3::ReadPlainImage({"fuzz.iso", twd3::MemoryImageFile(std::span(image))}, error);
  if (!disc) return 0;
  twd3::IsoLimits limits;
  limits.maxWalkEntries = 2000;
  limits.maxDirectoryBytes = 64 << 10;
  limits.cacheBytes = 64 << 10;
  std::unique_ptr<twd3::IsoFileSystem> fs = twd3::IsoFileSystem::Mount(*disc, error, limits);
  if (!fs) return 0;
  std::vector<twd3::IsoEntry> files;
  fs->Walk(
      [&](std::string_view, const twd3::IsoEntry& e) {
        if (!e.directory && files.size() < 64) files.push_back(e);
        return true;
      },
      error);
  std::vector<uint8_t> bytes(3000);
  for (const twd3::IsoEntry& f : files) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(f.size, bytes.size()));
    fs->Read(f, 0, std::span(bytes).first(n), error);
    if (f.size > 100) fs->Read(f, f.size - 100, std::span(bytes).first(100), error);
  }
  if (std::optional<std::string> folder = twd3::FindDiscGameFolder(*fs, error)) {
    fs->ReadFile(*folder + "/0.txt", bytes, error, 1 << 20);
  }
  fs->Find("A/B/C/D/E/F/G/H/I/J", error);
  return 0;
}
