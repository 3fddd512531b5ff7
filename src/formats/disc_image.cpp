#include "formats/disc_image.h"

#include <algorithm>
#include <cstring>

namespace twd3 {

namespace {

constexpr uint8_t kSync[12] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff,
                               0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
// Raw sectors are read this many at a time.
constexpr int32_t kChunkSectors = 16;

// Bytes of one sector in a format (before any subchannel data).
uint32_t SectorBytes(SectorFormat format) {
  switch (format) {
    case SectorFormat::kRaw:
    case SectorFormat::kRawBigEndian:
      return kRawSectorBytes;
    case SectorFormat::kUserData:
      return kDataSectorBytes;
    case SectorFormat::kMode2:
      return 2336;
    case SectorFormat::kForm2:
      return 2324;
    case SectorFormat::kDecodedElsewhere:
    case SectorFormat::kSilence:
      return 0;
  }
  return 0;
}

bool HasBytes(SectorFormat format) {
  return format != SectorFormat::kSilence && format != SectorFormat::kDecodedElsewhere;
}

bool FitsMode(SectorFormat format, TrackMode mode) {
  switch (format) {
    case SectorFormat::kSilence:
    case SectorFormat::kRaw:
      return true;
    case SectorFormat::kRawBigEndian:
    case SectorFormat::kDecodedElsewhere:
      return mode == TrackMode::kAudio;
    case SectorFormat::kUserData:
      return mode == TrackMode::kMode1 || mode == TrackMode::kMode2 ||
             mode == TrackMode::kMode2Form1;
    case SectorFormat::kMode2:
      return mode == TrackMode::kMode2 || mode == TrackMode::kMode2Form1 ||
             mode == TrackMode::kMode2Form2;
    case SectorFormat::kForm2:
      return mode == TrackMode::kMode2Form2;
  }
  return false;
}

// The 2048 bytes of user data of a Mode 2 sector whose subheader is at `subheader`: Form 1 only.
const uint8_t* Form1Data(const uint8_t* subheader) {
  // Submode bit 5 marks Form 2 (2324 bytes of video or sound, no file system data).
  if (subheader[2] & 0x20) return nullptr;
  return subheader + 8;
}

}  // namespace

const char* TrackModeName(TrackMode mode) {
  switch (mode) {
    case TrackMode::kAudio:
      return "audio";
    case TrackMode::kMode1:
      return "Mode 1";
    case TrackMode::kMode2:
      return "Mode 2";
    case TrackMode::kMode2Form1:
      return "Mode 2 Form 1";
    case TrackMode::kMode2Form2:
      return "Mode 2 Form 2";
  }
  return "?";
}

std::unique_ptr<DiscImage> DiscImage::Create(std::string name, std::vector<DiscFile> files,
                                             std::vector<DiscTrack> tracks,
                                             std::vector<DiscSpan> spans, std::string& error) {
  const auto fail = [&](const std::string& what) {
    error = name + ": " + what;
    return nullptr;
  };
  if (tracks.empty()) return fail("no tracks");
  if (tracks.size() > 99) return fail("more than 99 tracks");
  for (size_t i = 0; i < tracks.size(); ++i) {
    const DiscTrack& t = tracks[i];
    if (t.number < 1 || t.number > 99) return fail("track number " + std::to_string(t.number));
    if (i > 0 && t.number <= tracks[i - 1].number)
      return fail("track " + std::to_string(t.number) + " follows track " +
                  std::to_string(tracks[i - 1].number));
  }
  for (const DiscFile& f : files) {
    if (!f.file) return fail(f.name + " is not open");
  }
  int64_t previousEnd = -kMaxDiscSectors;
  for (size_t i = 0; i < spans.size(); ++i) {
    const DiscSpan& s = spans[i];
    if (s.track < 0 || static_cast<size_t>(s.track) >= tracks.size() ||
        (i > 0 && s.track < spans[i - 1].track))
      return fail("sectors out of track order");
    const std::string track = "track " + std::to_string(tracks[s.track].number);
    if (s.count < 0 || s.lba < previousEnd || int64_t{s.lba} + s.count > kMaxDiscSectors)
      return fail(track + ": sectors " + std::to_string(s.lba) + " to " +
                  std::to_string(int64_t{s.lba} + s.count) + " overlap others or lie off the disc");
    previousEnd = int64_t{s.lba} + s.count;
    if (!FitsMode(s.format, tracks[s.track].mode))
      return fail(track + ": " + TrackModeName(tracks[s.track].mode) +
                  " sectors cannot be kept that way");
    if (s.format == SectorFormat::kSilence) {
      if (s.file != -1) return fail(track + ": silence in a file");
      continue;
    }
    if (s.file < 0 || static_cast<size_t>(s.file) >= files.size())
      return fail(track + ": no file holds its sectors");
    if (!HasBytes(s.format)) continue;
    if (s.stride < SectorBytes(s.format) || s.stride > kRawSectorBytes + kSubchannelBytes)
      return fail(track + ": " + std::to_string(s.stride) + " bytes a sector");
    // Every sector the table gives must be in the file: a cut image is told at once, not when
    // a read reaches the lost part.
    const uint64_t size = files[s.file].file->Size();
    const uint64_t end =
        s.count > 0 ? s.offset + uint64_t(s.count - 1) * s.stride + SectorBytes(s.format) : 0;
    if (s.count > 0 && s.offset >= size)
      return fail(track + " starts at byte " + std::to_string(s.offset) + " of " +
                  files[s.file].name + ", past its end (" + std::to_string(size) +
                  " bytes): the file is cut short (" + std::to_string(end - size) +
                  " bytes are missing) or the table is wrong");
    if (end > size)
      return fail(files[s.file].name + " is cut short: " + track + " ends at byte " +
                  std::to_string(end) + ", but the file has " + std::to_string(size) + " bytes; " +
                  std::to_string(end - size) + " bytes are missing");
  }
  for (size_t i = 0; i < tracks.size(); ++i) {
    DiscTrack& t = tracks[i];
    const std::string track = "track " + std::to_string(t.number);
    const DiscSpan* first = nullptr;
    const DiscSpan* at = nullptr;
    int64_t end = 0;
    for (const DiscSpan& s : spans) {
      if (static_cast<size_t>(s.track) != i) continue;
      if (!first) first = &s;
      end = int64_t{s.lba} + s.count;
      if (!at && s.lba <= t.start && (t.start < end || (s.count == 0 && s.lba == t.start))) at = &s;
    }
    if (!at) return fail(track + " has no sector at its start, LBA " + std::to_string(t.start));
    t.pregap = t.start - first->lba;
    t.length = static_cast<int32_t>(end - t.start);
    t.file = at->file;
    t.format = at->format;
    t.sectorSize = at->stride;
    t.fileOffset = HasBytes(at->format) ? at->offset + uint64_t(t.start - at->lba) * at->stride : 0;
    t.audioFrame = at->audioFrame + (t.start - at->lba);
  }
  std::unique_ptr<DiscImage> disc(new DiscImage());
  disc->name_ = std::move(name);
  disc->files_ = std::move(files);
  disc->tracks_ = std::move(tracks);
  disc->spans_ = std::move(spans);
  return disc;
}

const DiscTrack* DiscImage::Track(int number) const {
  for (const DiscTrack& t : tracks_) {
    if (t.number == number) return &t;
  }
  return nullptr;
}

const DiscTrack* DiscImage::FirstDataTrack() const {
  for (const DiscTrack& t : tracks_) {
    if (t.IsData()) return &t;
  }
  return nullptr;
}

int32_t DiscImage::End() const {
  const DiscTrack& last = tracks_.back();
  return last.start + last.length;
}

const DiscSpan* DiscImage::SpanAt(int32_t lba) const {
  auto it = std::upper_bound(spans_.begin(), spans_.end(), lba,
                             [](int32_t l, const DiscSpan& s) { return l < s.lba; });
  // Spans of no sectors share their LBA with the next: step back over them.
  while (it != spans_.begin()) {
    --it;
    if (lba < int64_t{it->lba} + it->count) return &*it;
    if (it->count > 0) break;
  }
  return nullptr;
}

std::string DiscImage::Where(const DiscSpan& span, int32_t lba) const {
  std::string where =
      "track " + std::to_string(tracks_[span.track].number) + ", LBA " + std::to_string(lba);
  if (span.file >= 0) where += ", " + files_[span.file].name;
  return where;
}

bool DiscImage::ReadBytes(const DiscSpan& span, uint64_t offset, std::span<uint8_t> out,
                          std::string& error) const {
  const ImageFile& file = *files_[span.file].file;
  const uint64_t size = file.Size();
  if (offset > size || out.size() > size - offset) {
    // The first sector asked for that does not wholly lie in the file.
    const uint64_t held = size > span.offset ? size - span.offset : 0;
    const uint64_t bytes = SectorBytes(span.format);
    const uint64_t fitting = held >= bytes ? (held - bytes) / span.stride + 1 : 0;
    const uint64_t asked = (offset - span.offset) / span.stride;
    const int32_t lba = span.lba + static_cast<int32_t>(std::max(fitting, asked));
    error = name_ + ": " + files_[span.file].name + " is cut short: LBA " + std::to_string(lba) +
            " of track " + std::to_string(tracks_[span.track].number) + " lies past its end (" +
            std::to_string(size) + " bytes)";
    return false;
  }
  if (!file.ReadAt(offset, out, error)) {
    error = name_ + ": " + error;
    return false;
  }
  bytesRead_.fetch_add(out.size(), std::memory_order_relaxed);
  return true;
}

bool DiscImage::ReadDataRun(const DiscSpan& span, int32_t lba, int32_t count, uint8_t* out,
                            std::string& error) const {
  const size_t bytes = size_t(count) * kDataSectorBytes;
  const uint64_t first = span.offset + uint64_t(lba - span.lba) * span.stride;
  switch (span.format) {
    case SectorFormat::kSilence:
      std::memset(out, 0, bytes);
      return true;
    case SectorFormat::kForm2:
      error = name_ + ": " + Where(span, lba) +
              " is Mode 2 Form 2 (video or sound), which holds no file system data";
      return false;
    case SectorFormat::kUserData:
      if (span.stride == kDataSectorBytes) return ReadBytes(span, first, {out, bytes}, error);
      break;
    default:
      break;
  }
  if (!HasBytes(span.format)) {
    error = name_ + ": " + Where(span, lba) + " holds no data";
    return false;
  }
  std::vector<uint8_t> chunk(size_t(std::min(count, kChunkSectors)) * span.stride);
  for (int32_t done = 0; done < count;) {
    const int32_t n = std::min(count - done, kChunkSectors);
    const size_t want = size_t(n - 1) * span.stride + SectorBytes(span.format);
    if (!ReadBytes(span, first + uint64_t(done) * span.stride, {chunk.data(), want}, error))
      return false;
    for (int32_t i = 0; i < n; ++i) {
      const uint8_t* sector = chunk.data() + size_t(i) * span.stride;
      uint8_t* to = out + size_t(done + i) * kDataSectorBytes;
      const uint8_t* data = nullptr;
      const char* problem = "has no sync pattern: it is not a data sector";
      if (span.format == SectorFormat::kUserData) {
        data = sector;
      } else if (span.format == SectorFormat::kMode2) {
        data = Form1Data(sector);
        problem = "is Mode 2 Form 2 (video or sound), which holds no file system data";
      } else if (std::memcmp(sector, kSync, sizeof kSync) == 0) {
        // The header's mode byte decides, whatever the sheet said.
        const uint8_t mode = sector[15];
        if (mode == 0) {
          std::memset(to, 0, kDataSectorBytes);
          continue;
        }
        if (mode == 1) {
          data = sector + 16;
        } else if (mode == 2) {
          data = Form1Data(sector + 16);
          problem = "is Mode 2 Form 2 (video or sound), which holds no file system data";
        } else {
          problem = "has a header of an unknown mode";
        }
      }
      if (!data) {
        error = name_ + ": " + Where(span, lba + done + i) + ": the sector " + problem;
        return false;
      }
      std::memcpy(to, data, kDataSectorBytes);
    }
    done += n;
  }
  return true;
}

bool DiscImage::ReadData(int32_t lba, int32_t count, std::span<uint8_t> out,
                         std::string& error) const {
  if (count < 0 || out.size() < size_t(count) * kDataSectorBytes) {
    error = name_ + ": no room for " + std::to_string(count) + " sectors";
    return false;
  }
  for (int32_t done = 0; done < count;) {
    const int32_t at = lba + done;
    const DiscSpan* span = SpanAt(at);
    if (!span) {
      error = name_ + ": no sector at LBA " + std::to_string(at) + " (the disc ends at " +
              std::to_string(End()) + ")";
      return false;
    }
    const DiscTrack& track = tracks_[span->track];
    if (!track.IsData()) {
      error = name_ + ": LBA " + std::to_string(at) + " lies in audio track " +
              std::to_string(track.number);
      return false;
    }
    const int32_t n = static_cast<int32_t>(
        std::min<int64_t>(count - done, int64_t{span->lba} + span->count - at));
    if (!ReadDataRun(*span, at, n, out.data() + size_t(done) * kDataSectorBytes, error))
      return false;
    done += n;
  }
  return true;
}

bool DiscImage::ReadAudio(int32_t lba, int32_t count, std::span<uint8_t> out,
                          std::string& error) const {
  if (count < 0 || out.size() < size_t(count) * kRawSectorBytes) {
    error = name_ + ": no room for " + std::to_string(count) + " sectors";
    return false;
  }
  for (int32_t done = 0; done < count;) {
    const int32_t at = lba + done;
    const DiscSpan* span = SpanAt(at);
    if (!span) {
      error = name_ + ": no sector at LBA " + std::to_string(at) + " (the disc ends at " +
              std::to_string(End()) + ")";
      return false;
    }
    const DiscTrack& track = tracks_[span->track];
    if (track.IsData()) {
      error = name_ + ": LBA " + std::to_string(at) + " lies in data track " +
              std::to_string(track.number);
      return false;
    }
    const int32_t n = static_cast<int32_t>(
        std::min<int64_t>(count - done, int64_t{span->lba} + span->count - at));
    uint8_t* to = out.data() + size_t(done) * kRawSectorBytes;
    const size_t bytes = size_t(n) * kRawSectorBytes;
    const uint64_t first = span->offset + uint64_t(at - span->lba) * span->stride;
    switch (span->format) {
      case SectorFormat::kSilence:
        std::memset(to, 0, bytes);
        break;
      case SectorFormat::kRaw:
      case SectorFormat::kRawBigEndian:
        if (span->stride == kRawSectorBytes) {
          if (!ReadBytes(*span, first, {to, bytes}, error)) return false;
        } else {
          for (int32_t i = 0; i < n; ++i) {
            if (!ReadBytes(*span, first + uint64_t(i) * span->stride,
                           {to + size_t(i) * kRawSectorBytes, kRawSectorBytes}, error))
              return false;
          }
        }
        if (span->format == SectorFormat::kRawBigEndian) {
          for (size_t i = 0; i + 1 < bytes; i += 2) std::swap(to[i], to[i + 1]);
        }
        break;
      default:
        error = name_ + ": track " + std::to_string(track.number) + " is kept in " +
                (span->file >= 0 ? files_[span->file].name : std::string("no file")) +
                ", which is compressed: its sound is decoded by the media layer";
        return false;
    }
    done += n;
  }
  return true;
}

}  // namespace twd3
