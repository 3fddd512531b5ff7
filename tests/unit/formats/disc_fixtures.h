#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Disc images made by the tests: file systems by genisoimage or by hand, raw sectors, audio,
// and the sheets (cue, ccd, mds) that describe them.
namespace twd3::disc_test {

namespace fs = std::filesystem;

// A folder removed with its contents at the end of the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& Path() const { return path_; }
  fs::path operator/(std::string_view name) const { return path_ / std::string(name); }

 private:
  fs::path path_;
};

std::vector<uint8_t> Bytes(std::string_view text);
void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes);
void WriteFile(const fs::path& path, std::string_view text);
std::vector<uint8_t> ReadWholeFile(const fs::path& path);

// An ISO 9660 image of `files` (path inside the image, contents) made by genisoimage with the
// given options ("-J -R", "-J", "" …). Empty when genisoimage fails; `log` then says why.
std::vector<uint8_t> MakeIso(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files,
                             const std::string& options, std::string* log = nullptr);

// 2048-byte sectors to raw 2352-byte Mode 1 sectors (sync, header with the sector's address from
// `firstLba`, the data; error codes left zero).
std::vector<uint8_t> RawMode1(const std::vector<uint8_t>& iso, int32_t firstLba = 0);
// `sectors` audio sectors whose samples tell which sector and track they are.
std::vector<uint8_t> AudioSectors(int sectors, int track);
// The first sample of an audio sector made above: track * 10000 + sector.
int32_t AudioTag(const uint8_t* sector);
// A WAVE file of 16-bit stereo 44.1 kHz PCM holding `pcm` (or another format when asked).
std::vector<uint8_t> Wave(const std::vector<uint8_t>& pcm, int channels = 2, int rate = 44100);
// An AIFF file of 16-bit stereo 44.1 kHz big-endian PCM holding `pcm` (given little-endian).
std::vector<uint8_t> Aiff(const std::vector<uint8_t>& pcm);

// A cue/bin image of `game`'s files made by scripts/make-disc (`script`), `dir`/disc.cue and
// disc.bin: a Mode 1 data track, then one audio track of `audioSectors[i]` sectors tagged as
// track i + 2 by AudioSectors, each after a two-second pregap. Empty when the script fails.
fs::path MakeDiscWithScript(const fs::path& script, const fs::path& dir, const fs::path& game,
                            const std::vector<int>& audioSectors);

// An Alcohol 120% descriptor.
struct MdsTrackSpec {
  int point;
  uint8_t mode;  // 0xa9 audio, 0xaa Mode 1 …
  uint16_t sectorSize;
  uint32_t startSector;
  uint64_t startOffset;
  uint32_t pregap;
  uint32_t length;
  uint8_t subchannel = 0;
};
std::vector<uint8_t> Mds(const std::vector<MdsTrackSpec>& tracks, int32_t leadOut,
                         const std::string& fileName = "*.mdf", bool wideName = false);
// The byte offsets of the parts of a descriptor made by Mds, to break them.
inline constexpr size_t kMdsSessionAt = 88;
inline constexpr size_t kMdsTracksAt = 88 + 24;
inline constexpr size_t kMdsTrackBytes = 80;

// A hand-made ISO 9660 image of 2048-byte sectors, for damage genisoimage would never write.
class TinyIso {
 public:
  explicit TinyIso(int sectors);
  // A primary volume descriptor at sector 16 whose root directory is at `rootLba`, a terminator
  // at 17.
  void Volume(uint32_t rootLba, uint32_t rootBytes);
  // Appends a directory record to the directory at `lba`; returns where the next one goes.
  size_t Record(uint32_t dirLba, size_t at, uint32_t extent, uint32_t bytes, uint8_t flags,
                std::string_view name, const std::vector<uint8_t>& systemUse = {});
  // "." and ".." for a directory, the "." one with `systemUse`; returns where the next goes.
  size_t Dots(uint32_t dirLba, uint32_t dirBytes, uint32_t parentLba,
              const std::vector<uint8_t>& systemUse = {});
  uint8_t* Sector(uint32_t lba) { return bytes_.data() + size_t(lba) * 2048; }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// Rock Ridge system use entries.
std::vector<uint8_t> SuspSp();
std::vector<uint8_t> SuspNm(std::string_view name);
std::vector<uint8_t> SuspCe(uint32_t block, uint32_t offset, uint32_t length);
std::vector<uint8_t> SuspCl(uint32_t lba);
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b);

}  // namespace twd3::disc_test
