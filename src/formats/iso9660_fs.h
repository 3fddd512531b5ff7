#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/disc_image.h"

namespace twd3 {

// One run of a file's sectors.
struct IsoExtent {
  uint32_t lba = 0;
  uint64_t size = 0;
};

struct IsoEntry {
  // Shift_JIS (code page 932), as a scenario names it; ";1" and a bare trailing "." dropped.
  std::string name;
  bool directory = false;
  uint32_t lba = 0;   // the first sector of its data
  uint64_t size = 0;  // bytes, of all its extents
  // A file kept in several extents (ISO 9660 level 3, a file of 4 GiB or more): all of them in
  // order, the first at `lba`; empty for a file of one extent.
  std::vector<IsoExtent> extents;
  // A directory Rock Ridge moved: its size is read from its own "." record.
  bool sizeFromSelf = false;
  // Interleaved (its sectors alternate with gaps): listed, but not read.
  bool scattered = false;
};

// An 80-minute CD's user data: the most that a disc's directories can fill.
inline constexpr uint64_t kMaxCdDataBytes = uint64_t{360000} * kDataSectorBytes;

// Bounds on what a damaged or hostile image can make us read and keep.
struct IsoLimits {
  int maxDepth = 32;
  // A directory may be as large as the format lets it be, up to what a CD holds.
  uint64_t maxDirectoryBytes = kMaxCdDataBytes;
  // A CD has no more sectors than this, so no more files that hold data.
  size_t maxEntriesPerDirectory = 360000;
  size_t maxNameBytesPerDirectory = 64 << 20;
  size_t maxExtentsPerFile = 256;
  int maxContinuations = 16;        // Rock Ridge continuation areas per record
  int maxContinuationReads = 4096;  // sectors of them read per directory (or one a sector)
  size_t maxWalkEntries = 200000;
  uint64_t maxWalkBytes = kMaxCdDataBytes;  // of directories listed in one walk
  size_t cacheBytes = 4 << 20;
};

enum class IsoNames { kIso9660, kJoliet, kRockRidge };

// The ISO 9660 file system on a disc's first data track, with Rock Ridge names when the image
// has them, else Joliet names, else the plain ones. Only the volume descriptors, the directories
// looked at and the files read are read; directories are kept in a small cache. Names are
// matched without regard to case; "\" and "/" both separate folders. Borrows the disc, which
// must outlive it. One thread at a time (the cache is not shared).
class IsoFileSystem {
 public:
  static std::unique_ptr<IsoFileSystem> Mount(const DiscImage& disc, std::string& error,
                                              const IsoLimits& limits = {});

  IsoNames Names() const { return names_; }
  const std::string& VolumeLabel() const { return label_; }  // UTF-8
  const IsoEntry& Root() const { return root_; }

  // The entry at `path` ("" is the root); nothing, with `error` empty, when there is none, or
  // with `error` saying what is damaged.
  std::optional<IsoEntry> Find(std::string_view path, std::string& error);
  bool List(const IsoEntry& directory, std::vector<IsoEntry>& entries, std::string& error);
  bool List(std::string_view path, std::vector<IsoEntry>& entries, std::string& error);
  // Bytes [offset, offset + out.size()) of a file.
  bool Read(const IsoEntry& file, uint64_t offset, std::span<uint8_t> out, std::string& error);
  bool ReadFile(std::string_view path, std::vector<uint8_t>& bytes, std::string& error,
                uint64_t maxBytes = uint64_t{256} << 20);
  // Every entry below the root, parents before children, with its path ("A/B/C.TXT"); `visit`
  // returning false stops the walk. A directory met twice, or too many entries, is an error.
  bool Walk(const std::function<bool(std::string_view path, const IsoEntry& entry)>& visit,
            std::string& error);

  // Bytes the directory cache holds now.
  size_t CacheBytes() const { return cacheBytes_; }

 private:
  IsoFileSystem(const DiscImage& disc, const IsoLimits& limits) : disc_(disc), limits_(limits) {}
  bool ReadSectors(uint32_t lba, int32_t count, uint8_t* out, std::string& error) const;
  bool InTrack(uint64_t lba, uint64_t bytes) const;
  bool ParseDirectory(const IsoEntry& directory, std::vector<IsoEntry>& entries,
                      std::string& error);
  bool ReadExtent(const IsoEntry& file, const IsoExtent& extent, uint64_t offset,
                  std::span<uint8_t> out, std::string& error);
  bool ParseRecord(const uint8_t* record, IsoEntry& entry, bool& hidden, std::string& error);
  bool RockRidge(const uint8_t* area, size_t bytes, IsoEntry& entry, bool& hidden,
                 std::string& error);

  const DiscImage& disc_;
  IsoLimits limits_;
  IsoNames names_ = IsoNames::kIso9660;
  std::string label_;
  IsoEntry root_;
  int64_t trackStart_ = 0;  // disc LBAs of the data track
  int64_t trackEnd_ = 0;
  int64_t base_ = 0;  // added to the file system's sector numbers to give disc LBAs
  int suspSkip_ = 0;
  // genisoimage -XA puts 14 bytes of CD-ROM XA attributes before the Rock Ridge entries.
  bool xaFirst_ = false;
  // The continuation sector read last (records of a directory share them) and how many were
  // read for the directory being parsed.
  uint32_t continuationLba_ = 0;
  bool haveContinuation_ = false;
  uint8_t continuation_[kDataSectorBytes];
  int continuationReads_ = 0;
  int continuationBound_ = 0;

  struct Cached {
    uint32_t lba = 0;
    std::vector<IsoEntry> entries;  // in the disc's order
    std::vector<uint32_t> byName;   // indices into entries, by name folded as it is matched
    size_t bytes = 0;
  };
  const Cached* Directory(const IsoEntry& directory, std::string& error);
  std::list<Cached> cache_;  // the most recently used first
  std::unordered_map<uint32_t, std::list<Cached>::iterator> cacheIndex_;
  size_t cacheBytes_ = 0;
  // The last directory too large for the cache (a voice folder of thousands of files), kept
  // while lookups stay in it.
  std::optional<Cached> large_;
};

// Whether a name on the disc and one a scenario writes are the same: letters in any case (but
// not the second byte of a Shift_JIS character).
bool IsoNameMatches(std::string_view onDisc, std::string_view wanted);
// An order of names in which those that match are neighbours.
bool IsoNameLess(std::string_view a, std::string_view b);

}  // namespace twd3
