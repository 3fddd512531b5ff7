#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "formats/image_file.h"

namespace twd3 {

// A CD sector: 2352 bytes raw (sync, header, 2048 bytes of user data and error codes for Mode 1;
// 588 stereo frames of 16-bit samples at 44.1 kHz for audio); 75 sectors a second.
inline constexpr uint32_t kRawSectorBytes = 2352;
inline constexpr uint32_t kDataSectorBytes = 2048;
inline constexpr uint32_t kSubchannelBytes = 96;
inline constexpr int32_t kSectorsPerSecond = 75;
// The disc's sectors are counted from 0 (logical block addresses). Nothing we read is longer than
// this: ten hours of CD audio, or a DVD's worth of 2048-byte sectors.
inline constexpr int64_t kMaxDiscSectors = 4'500'000;

enum class TrackMode : uint8_t {
  kAudio,
  kMode1,       // 2048 bytes of user data a sector
  kMode2,       // 2336 bytes a sector, form 1 or 2 decided by each sector's subheader
  kMode2Form1,  // CD-ROM XA, 2048 bytes
  kMode2Form2,  // CD-ROM XA, 2324 bytes (video and sound: no file system data)
};

// How a run of sectors is kept in its file.
enum class SectorFormat : uint8_t {
  kRaw,               // whole 2352-byte sectors; CD-DA little-endian
  kRawBigEndian,      // CD-DA with each sample's bytes swapped (cue MOTOROLA, AIFF)
  kUserData,          // 2048 bytes of user data only (Mode 1, Mode 2 Form 1)
  kMode2,             // 2336 bytes: Mode 2 without sync and header
  kForm2,             // 2324 bytes: Mode 2 Form 2 user data only
  kDecodedElsewhere,  // compressed sound (MP3, Ogg, FLAC, other WAVEs): the media layer decodes it
  kSilence,           // a gap the image does not store: zeros
};

// One file of the image.
struct DiscFile {
  std::string name;  // for messages (UTF-8)
  std::unique_ptr<ImageFile> file;
};

// A run of consecutive sectors kept alike: `count` sectors from `lba`, the first at byte `offset`
// of file `file`, one every `stride` bytes (a sector plus any subchannel data). Silence and
// sound decoded elsewhere have no bytes; `audioFrame` is then where the run starts in the sound
// file's audio, in 1/75 s.
struct DiscSpan {
  int32_t lba = 0;
  int32_t count = 0;
  int track = 0;  // index into the tracks
  int file = -1;  // index into the files; -1 for silence
  uint64_t offset = 0;
  uint32_t stride = 0;
  SectorFormat format = SectorFormat::kSilence;
  int64_t audioFrame = 0;
};

struct DiscTrack {
  int number = 0;  // 1..99
  TrackMode mode = TrackMode::kAudio;
  int32_t start = 0;   // LBA of INDEX 01
  int32_t length = 0;  // sectors from `start` to the next track's pregap (or the end)
  int32_t pregap = 0;  // sectors before `start` that belong to the track (INDEX 00, PREGAP)
  // False when the track ends with a compressed sound file whose length nobody measured.
  bool lengthKnown = true;

  // Where sector `start` lives (filled in by DiscImage::Create from the spans).
  int file = -1;
  uint64_t fileOffset = 0;
  uint32_t sectorSize = 0;  // bytes a sector takes in the file
  SectorFormat format = SectorFormat::kSilence;
  int64_t audioFrame = 0;  // in sound files: the 1/75 s frame of `start` in the file's audio

  bool IsData() const { return mode != TrackMode::kAudio; }
};

// The table of tracks of one disc image, whatever kind it came as, and its sectors read by LBA.
// Reads never go past a file's end and are safe from several threads at once.
class DiscImage {
 public:
  // Checks the table: tracks numbered upwards, spans in order without overlap, every track
  // starting inside a file that holds it, formats that fit the modes. `name` names the image in
  // messages.
  static std::unique_ptr<DiscImage> Create(std::string name, std::vector<DiscFile> files,
                                           std::vector<DiscTrack> tracks,
                                           std::vector<DiscSpan> spans, std::string& error);

  const std::string& Name() const { return name_; }
  const std::vector<DiscTrack>& Tracks() const { return tracks_; }
  const std::vector<DiscFile>& Files() const { return files_; }
  const std::vector<DiscSpan>& Spans() const { return spans_; }
  const DiscTrack* Track(int number) const;
  const DiscTrack* FirstDataTrack() const;
  // The first LBA after the last track.
  int32_t End() const;

  // `count` sectors of 2048 bytes of user data from `lba` into `out` (count * 2048 bytes).
  bool ReadData(int32_t lba, int32_t count, std::span<uint8_t> out, std::string& error) const;
  // `count` audio sectors of 2352 bytes (little-endian stereo samples) from `lba` into `out`;
  // silence reads as zeros.
  bool ReadAudio(int32_t lba, int32_t count, std::span<uint8_t> out, std::string& error) const;

  // Bytes read from the image's files so far.
  uint64_t BytesRead() const { return bytesRead_.load(std::memory_order_relaxed); }

 private:
  DiscImage() = default;
  const DiscSpan* SpanAt(int32_t lba) const;
  bool ReadBytes(const DiscSpan& span, uint64_t offset, std::span<uint8_t> out,
                 std::string& error) const;
  std::string Where(const DiscSpan& span, int32_t lba) const;
  bool ReadDataRun(const DiscSpan& span, int32_t lba, int32_t count, uint8_t* out,
                   std::string& error) const;

  std::string name_;
  std::vector<DiscFile> files_;
  std::vector<DiscTrack> tracks_;
  std::vector<DiscSpan> spans_;
  mutable std::atomic<uint64_t> bytesRead_{0};
};

const char* TrackModeName(TrackMode mode);

}  // namespace twd3
