#include "formats/plain_image.h"

#include <algorithm>
#include <cstring>

#include "formats/nero_image.h"

namespace twd3 {

namespace {

constexpr uint8_t kSync[12] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff,
                               0xff, 0xff, 0xff, 0xff, 0xff, 0x00};

// The sync pattern and mode byte of the raw sector at `offset`, if there is one.
bool RawSectorAt(const ImageFile& file, uint64_t offset, uint8_t& mode, std::string& error,
                 bool& failed) {
  uint8_t head[16];
  if (file.Size() < offset + kRawSectorBytes) return false;
  if (!file.ReadAt(offset, head, error)) {
    failed = true;
    return false;
  }
  mode = head[15];
  return std::memcmp(head, kSync, sizeof kSync) == 0;
}

}  // namespace

std::unique_ptr<DiscImage> ReadPlainImage(DiscFile file, std::string& error) {
  const ImageFile& f = *file.file;
  if (IsNeroImage(f)) return ReadNeroImage(std::move(file), error);
  uint8_t mode = 0;
  bool failed = false;
  // A raw image's first sector has the sync pattern; so has its volume descriptor, sector 16,
  // one raw sector apart, or one raw sector and its subchannel data apart (a lone .mdf).
  uint32_t size = kDataSectorBytes;
  for (const uint32_t stride : {kRawSectorBytes, kRawSectorBytes + kSubchannelBytes}) {
    if (!failed && RawSectorAt(f, 16 * uint64_t{stride}, mode, error, failed)) {
      size = stride;
      break;
    }
  }
  if (size == kDataSectorBytes && !failed && RawSectorAt(f, 0, mode, error, failed))
    size = kRawSectorBytes;
  if (failed) return nullptr;
  const bool raw = size != kDataSectorBytes;
  const int64_t sectors = std::min<int64_t>(f.Size() / size, kMaxDiscSectors);
  if (sectors == 0) {
    error = file.name + ": too small to hold a sector";
    return nullptr;
  }
  DiscTrack track;
  track.number = 1;
  track.mode = raw && mode == 2 ? TrackMode::kMode2 : TrackMode::kMode1;
  const std::string name = file.name;
  std::vector<DiscFile> files;
  files.push_back(std::move(file));
  std::vector<DiscSpan> spans = {{0, static_cast<int32_t>(sectors), 0, 0, 0, size,
                                  raw ? SectorFormat::kRaw : SectorFormat::kUserData, 0}};
  return DiscImage::Create(name, std::move(files), {track}, std::move(spans), error);
}

std::unique_ptr<DiscImage> OpenPlainImage(const std::filesystem::path& path, std::string& error) {
  std::unique_ptr<ImageFile> file = OpenImageFile(path, error);
  if (!file) return nullptr;
  return ReadPlainImage({DisplayName(path), std::move(file)}, error);
}

}  // namespace twd3
