#include "formats/nero_image.h"

#include <cstring>
#include <vector>

namespace twd3 {

namespace {

// The chunks describe a few tracks: far less than this.
constexpr uint64_t kMaxChainBytes = 1 << 20;
constexpr int kMaxChunks = 1024;
constexpr size_t kDaoHeaderBytes = 22;  // sizes, UPC, TOC type, first and last track

uint64_t Be(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
  return v;
}

struct NeroTrack {
  uint32_t sectorSize = 0;
  int mode = -1;          // the sector mode, as both chunks number them
  uint64_t pregapAt = 0;  // bytes of the file
  uint64_t startAt = 0;
  uint64_t endAt = 0;
  int64_t startLba = -1;  // track-at-once only
};

// Bytes a sector of a track-at-once mode takes in the file.
uint32_t ModeBytes(int mode) {
  switch (mode) {
    case 0x00:
    case 0x02:
      return 2048;
    case 0x03:
      return 2336;
    case 0x05:
    case 0x06:
    case 0x07:
    case 0x08:
      return 2352;
    case 0x0f:
    case 0x10:
    case 0x11:
      return 2448;
    default:
      return 0;
  }
}

constexpr uint8_t kSync[12] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff,
                               0xff, 0xff, 0xff, 0xff, 0xff, 0x00};

}  // namespace

bool IsNeroImage(const ImageFile& file) {
  uint8_t tail[12];
  if (file.Size() < sizeof tail) return false;
  std::string ignored;
  if (!file.ReadAt(file.Size() - sizeof tail, tail, ignored)) return false;
  return std::memcmp(tail, "NER5", 4) == 0 || std::memcmp(tail + 4, "NERO", 4) == 0;
}

std::unique_ptr<DiscImage> ReadNeroImage(DiscFile file, std::string& error) {
  const std::string name = file.name;
  const auto fail = [&](const std::string& what) {
    error = name + ": a Nero image " + what;
    return nullptr;
  };
  const ImageFile& f = *file.file;
  const uint64_t size = f.Size();
  uint8_t tail[12];
  if (size < sizeof tail || !f.ReadAt(size - sizeof tail, tail, error)) return fail("cut short");
  uint64_t chain = 0, footer = 0;
  if (std::memcmp(tail, "NER5", 4) == 0) {
    chain = Be(tail + 4, 8);
    footer = 12;
  } else if (std::memcmp(tail + 4, "NERO", 4) == 0) {
    chain = Be(tail + 8, 4);
    footer = 8;
  } else {
    return fail("without its footer");
  }
  if (chain > size - footer || size - footer - chain > kMaxChainBytes)
    return fail("whose chunks lie outside it (from byte " + std::to_string(chain) + ")");
  std::vector<uint8_t> chunks(size - footer - chain);
  if (!f.ReadAt(chain, chunks, error)) return fail("whose chunks cannot be read: " + error);

  std::vector<NeroTrack> found;
  bool atOnce = false;
  size_t at = 0;
  for (int n = 0;; ++n) {
    if (n >= kMaxChunks || chunks.size() - at < 8) return fail("whose chunks do not end (END!)");
    const uint8_t* id = &chunks[at];
    const uint64_t length = Be(id + 4, 4);
    if (length > chunks.size() - at - 8) return fail("with a chunk running past its end");
    const uint8_t* data = id + 8;
    at += 8 + static_cast<size_t>(length);
    if (std::memcmp(id, "END!", 4) == 0) break;
    const bool daox = std::memcmp(id, "DAOX", 4) == 0;
    const bool etn2 = std::memcmp(id, "ETN2", 4) == 0;
    if (daox || std::memcmp(id, "DAOI", 4) == 0) {
      // ISRC, sector size, mode, two bytes, then the pregap's, INDEX 01's and the end's bytes.
      const size_t entry = daox ? 42 : 30;
      const int offset = daox ? 8 : 4;
      if (length < kDaoHeaderBytes) return fail("with a DAO chunk too short for its header");
      for (size_t e = kDaoHeaderBytes; e + entry <= length; e += entry) {
        const uint8_t* t = data + e;
        NeroTrack track;
        track.sectorSize = static_cast<uint32_t>(Be(t + 12, 2));
        track.mode = static_cast<int>(Be(t + 14, 2));
        track.pregapAt = Be(t + 18, offset);
        track.startAt = Be(t + 18 + offset, offset);
        track.endAt = Be(t + 18 + 2 * offset, offset);
        found.push_back(track);
      }
      atOnce = true;
    } else if (etn2 || std::memcmp(id, "ETNF", 4) == 0) {
      // Where the track lies in the file, its bytes, its mode, its start.
      const size_t entry = etn2 ? 32 : 20;
      const int offset = etn2 ? 8 : 4;
      for (size_t e = 0; e + entry <= length; e += entry) {
        const uint8_t* t = data + e;
        NeroTrack track;
        track.pregapAt = track.startAt = Be(t, offset);
        const uint64_t bytes = Be(t + offset, offset);
        track.mode = static_cast<int>(Be(t + 2 * offset, 4));
        track.startLba = static_cast<int64_t>(Be(t + 2 * offset + 4, 4));
        track.endAt = track.startAt + bytes;
        if (track.endAt < track.startAt) return fail("with a track past any file");
        found.push_back(track);
      }
    }
    if (found.size() > 99) return fail("of more than 99 tracks");
  }
  if (found.empty()) return fail("without a table of tracks (DAOI, DAOX, ETNF or ETN2)");

  std::vector<DiscTrack> tracks;
  std::vector<DiscSpan> spans;
  int64_t lba = 0;  // disc-at-once: where the next track's pregap begins
  for (size_t i = 0; i < found.size(); ++i) {
    const NeroTrack& n = found[i];
    const std::string which = "track " + std::to_string(i + 1);
    DiscTrack t;
    t.number = static_cast<int>(i + 1);
    const uint32_t stride = atOnce ? n.sectorSize : ModeBytes(n.mode);
    if (n.pregapAt > n.startAt || n.startAt > n.endAt || n.endAt > size)
      return fail("whose " + which + " lies outside the file (bytes " + std::to_string(n.pregapAt) +
                  " to " + std::to_string(n.endAt) + " of " + std::to_string(size) + ")");
    SectorFormat format = SectorFormat::kRaw;
    // Raw sectors are data when they carry the sync pattern, whatever the mode says.
    if (stride == 2048) {
      format = SectorFormat::kUserData;
      t.mode = n.mode == 0x02 ? TrackMode::kMode2Form1 : TrackMode::kMode1;
    } else if (stride == 2336) {
      format = SectorFormat::kMode2;
      t.mode = TrackMode::kMode2;
    } else if (stride == kRawSectorBytes || stride == kRawSectorBytes + kSubchannelBytes) {
      uint8_t head[16] = {};
      if (n.endAt - n.startAt >= sizeof head && !f.ReadAt(n.startAt, head, error))
        return fail("whose " + which + " cannot be read: " + error);
      t.mode = std::memcmp(head, kSync, sizeof kSync) != 0 ? TrackMode::kAudio
               : head[15] == 2                             ? TrackMode::kMode2
                                                           : TrackMode::kMode1;
    } else {
      return fail("whose " + which + " has " + std::to_string(stride) + "-byte sectors (mode " +
                  std::to_string(n.mode) + "), which are not read");
    }
    const int64_t pregap = static_cast<int64_t>((n.startAt - n.pregapAt) / stride);
    const int64_t length = static_cast<int64_t>((n.endAt - n.startAt) / stride);
    // The first track's pregap (two seconds, kept in the file) lies before sector 0.
    int64_t start = atOnce ? (i == 0 ? 0 : lba + pregap) : n.startLba;
    if (start < 0 || pregap > kMaxDiscSectors || length > kMaxDiscSectors ||
        start + length > kMaxDiscSectors)
      return fail("whose " + which + " lies off the disc");
    t.start = static_cast<int32_t>(start);
    const int index = static_cast<int>(tracks.size());
    tracks.push_back(t);
    if (pregap > 0)
      spans.push_back({static_cast<int32_t>(start - pregap), static_cast<int32_t>(pregap), index, 0,
                       n.pregapAt, stride, format, 0});
    spans.push_back({static_cast<int32_t>(start), static_cast<int32_t>(length), index, 0, n.startAt,
                     stride, format, 0});
    lba = start + length;
  }
  std::vector<DiscFile> files;
  files.push_back(std::move(file));
  std::unique_ptr<DiscImage> disc =
      DiscImage::Create(name, std::move(files), std::move(tracks), std::move(spans), error);
  if (!disc && error.starts_with(name + ": "))
    error = name + ": a Nero image: " + error.substr(name.size() + 2);
  return disc;
}

}  // namespace twd3
