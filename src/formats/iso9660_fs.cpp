#include "formats/iso9660_fs.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "formats/sjis.h"

namespace twd3 {

namespace {

constexpr int kMaxDescriptors = 64;
constexpr size_t kMinRecord = 34;
constexpr size_t kMaxNameBytes = 1024;
// Directory sectors read at a time.
constexpr int32_t kDirectoryChunk = 16;
// CD-ROM XA attributes in a record's system use area: 14 bytes, "XA" at 6.
constexpr size_t kXaBytes = 14;
// Track-at-once discs end each track with two run-out sectors that drives do not read; an
// image of one may lack them.
constexpr int64_t kRunOutSectors = 2;

bool IsXa(const uint8_t* p) {
  return p[6] == 'X' && p[7] == 'A';
}

uint16_t Le16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool IsLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc);
}

// Joliet names are UCS-2 (UTF-16), big-endian.
std::string Utf16BeToUtf8(const uint8_t* p, size_t bytes) {
  std::string out;
  for (size_t i = 0; i + 1 < bytes; i += 2) {
    uint32_t c = uint32_t(p[i]) << 8 | p[i + 1];
    if (c >= 0xd800 && c < 0xdc00 && i + 3 < bytes) {
      const uint32_t low = uint32_t(p[i + 2]) << 8 | p[i + 3];
      if (low >= 0xdc00 && low < 0xe000) {
        c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
        i += 2;
      }
    }
    if (c >= 0xd800 && c < 0xe000) c = 0xfffd;
    AppendUtf8(out, c);
  }
  return out;
}

bool IsUtf8WithMultiByte(std::string_view s) {
  int longest = 1;
  return IsValidUtf8({reinterpret_cast<const uint8_t*>(s.data()), s.size()}, &longest) &&
         longest > 1;
}

// UTF-8 to the code page 932 the scenarios use; characters it lacks become "?".
std::string ToCp932(const std::string& utf8) {
  Cp932Conversion c =
      Utf8ToCp932Strict({reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size()});
  if (c.badOffset < 0) return std::string(c.bytes.begin(), c.bytes.end());
  return Utf8ToSjis(utf8);
}

// Drops a version (";1") and, from plain names, the "." of a name without an extension.
void TrimVersion(std::string& name, bool plain) {
  const size_t semi = name.rfind(';');
  if (semi != std::string::npos &&
      std::all_of(name.begin() + semi + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
    name.resize(semi);
  if (plain && name.size() > 1 && name.back() == '.') name.pop_back();
}

std::string ForMessage(std::string_view sjis) {
  return IsValidUtf8({reinterpret_cast<const uint8_t*>(sjis.data()), sjis.size()})
             ? std::string(sjis)
             : SjisToUtf8(sjis);
}

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

std::vector<std::string_view> PathParts(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/' || path[i] == '\\') {
      const std::string_view part = path.substr(start, i - start);
      if (!part.empty() && part != ".") parts.push_back(part);
      start = i + 1;
    } else if (IsLeadByte(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) {
      ++i;  // a "\" as the second byte of a character is no separator
    }
  }
  return parts;
}

}  // namespace

bool IsoNameMatches(std::string_view onDisc, std::string_view wanted) {
  if (onDisc.size() != wanted.size() || onDisc.empty()) return false;
  for (size_t i = 0; i < onDisc.size(); ++i) {
    unsigned char a = onDisc[i], b = wanted[i];
    if (IsLeadByte(a) && i + 1 < onDisc.size()) {
      if (a != b || onDisc[i + 1] != wanted[i + 1]) return false;
      ++i;
      continue;
    }
    if (a >= 'a' && a <= 'z') a -= 32;
    if (b >= 'a' && b <= 'z') b -= 32;
    if (a != b) return false;
  }
  return true;
}

bool IsoNameLess(std::string_view a, std::string_view b) {
  // Both names folded as IsoNameMatches compares them, then compared byte by byte.
  const auto folded = [](std::string_view s, size_t i, bool afterLead) {
    unsigned char c = s[i];
    if (!afterLead && c >= 'a' && c <= 'z') c -= 32;
    return c;
  };
  bool leadA = false, leadB = false;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const unsigned char x = folded(a, i, leadA), y = folded(b, i, leadB);
    if (x != y) return x < y;
    leadA = !leadA && IsLeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size();
    leadB = !leadB && IsLeadByte(static_cast<unsigned char>(b[i])) && i + 1 < b.size();
  }
  return a.size() < b.size();
}

std::unique_ptr<IsoFileSystem> IsoFileSystem::Mount(const DiscImage& disc, std::string& error,
                                                    const IsoLimits& limits) {
  const DiscTrack* track = disc.FirstDataTrack();
  if (!track) {
    error = disc.Name() + ": no data track (an audio CD?)";
    return nullptr;
  }
  std::unique_ptr<IsoFileSystem> fs(new IsoFileSystem(disc, limits));
  fs->trackStart_ = track->start;
  fs->trackEnd_ = int64_t{track->start} + track->length;
  fs->base_ = track->start;
  const std::string where = disc.Name() + ", track " + std::to_string(track->number);
  std::vector<uint8_t> primary, joliet;
  uint8_t sector[kDataSectorBytes];
  for (int i = 0; i < kMaxDescriptors; ++i) {
    std::string why;
    if (!fs->ReadSectors(16 + i, 1, sector, why) || std::memcmp(sector + 1, "CD001", 5) != 0) {
      if (i == 0) {
        error = where + ": no ISO 9660 file system" + (why.empty() ? "" : " (" + why + ")");
        return nullptr;
      }
      break;
    }
    if (sector[0] == 255) break;
    if (sector[0] == 1 && primary.empty()) primary.assign(sector, sector + sizeof sector);
    // A supplementary descriptor with one of the UCS-2 escape sequences is Joliet's.
    if (sector[0] == 2 && joliet.empty() && sector[88] == '%' && sector[89] == '/' &&
        (sector[90] == '@' || sector[90] == 'C' || sector[90] == 'E'))
      joliet.assign(sector, sector + sizeof sector);
  }
  if (primary.empty()) {
    error = where + ": no primary volume descriptor";
    return nullptr;
  }
  if (Le16(&primary[128]) != kDataSectorBytes) {
    error = where + ": logical blocks of " + std::to_string(Le16(&primary[128])) +
            " bytes; only 2048 are read";
    return nullptr;
  }
  const auto rootOf = [](const std::vector<uint8_t>& descriptor) {
    IsoEntry root;
    const uint8_t* r = &descriptor[156];
    root.directory = true;
    root.lba = Le32(r + 2) + r[1];
    root.size = Le32(r + 10);
    return root;
  };
  fs->root_ = rootOf(primary);
  fs->label_ = Trimmed(SjisToUtf8(std::string(reinterpret_cast<char*>(&primary[40]), 32)));

  // Sector numbers count from the disc's start; an image whose data track does not start at
  // sector 0 may still count from the track's start. The root's "." record tells which.
  uint8_t first[kDataSectorBytes];
  const auto rootHere = [&](int64_t base) {
    fs->base_ = base;
    std::string ignored;
    if (!fs->ReadSectors(fs->root_.lba, 1, first, ignored)) return false;
    return first[0] >= kMinRecord && first[32] == 1 && first[33] == 0 &&
           Le32(first + 2) + first[1] == fs->root_.lba;
  };
  if (!(fs->trackStart_ != 0 && rootHere(0)) && !rootHere(fs->trackStart_)) {
    error = where + ": the root directory (sector " + std::to_string(fs->root_.lba) +
            ") is damaged or lies off the track";
    return nullptr;
  }
  // The volume's size says how far the file system reaches: an image that holds less of it
  // was cut short, and would fail only when a file in the lost part is read. Some mixed-mode
  // discs count their audio tracks in it too: the image is whole when the disc holds it all.
  const int64_t volume = Le32(&primary[80]);
  const int64_t held = fs->trackEnd_ - fs->base_;
  if (volume > held + kRunOutSectors && volume > int64_t{disc.End()} - fs->base_) {
    const uint64_t stride = track->sectorSize ? track->sectorSize : kDataSectorBytes;
    const std::string file =
        track->file >= 0 ? disc.Files()[track->file].name : std::string("the image");
    error = where + ": " + file + " is cut short: its file system has " + std::to_string(volume) +
            " sectors, of which the image holds " + std::to_string(held) + "; " +
            std::to_string(uint64_t(volume - held) * stride) + " bytes are missing";
    return nullptr;
  }
  // Rock Ridge announces itself with an "SP" entry in the root's "." record, first in its
  // system use area or after CD-ROM XA attributes.
  const auto spAt = [&](size_t at) {
    return first[0] >= at + 7 && std::memcmp(first + at, "SP", 2) == 0 && first[at + 4] == 0xbe &&
           first[at + 5] == 0xef;
  };
  const size_t suAt = 33 + 1;  // after the one-byte name (odd: no padding)
  const bool xaFirst =
      !spAt(suAt) && first[0] >= suAt + kXaBytes && IsXa(first + suAt) && spAt(suAt + kXaBytes);
  if (spAt(suAt) || xaFirst) {
    fs->names_ = IsoNames::kRockRidge;
    fs->xaFirst_ = xaFirst;
    fs->suspSkip_ = first[suAt + (xaFirst ? kXaBytes : 0) + 6];
  } else if (!joliet.empty()) {
    fs->names_ = IsoNames::kJoliet;
    fs->root_ = rootOf(joliet);
    const std::string label = Trimmed(Utf16BeToUtf8(&joliet[40], 32));
    if (!label.empty()) fs->label_ = label;
  }
  return fs;
}

bool IsoFileSystem::InTrack(uint64_t lba, uint64_t bytes) const {
  const int64_t at = base_ + static_cast<int64_t>(lba);
  const int64_t sectors = static_cast<int64_t>((bytes + kDataSectorBytes - 1) / kDataSectorBytes);
  return at >= trackStart_ && at <= trackEnd_ && sectors <= trackEnd_ - at;
}

bool IsoFileSystem::ReadSectors(uint32_t lba, int32_t count, uint8_t* out,
                                std::string& error) const {
  if (!InTrack(lba, uint64_t(count) * kDataSectorBytes)) {
    error =
        disc_.Name() + ": sector " + std::to_string(lba) + " lies past the end of the data track";
    return false;
  }
  return disc_.ReadData(static_cast<int32_t>(base_ + lba), count,
                        {out, size_t(count) * kDataSectorBytes}, error);
}

bool IsoFileSystem::RockRidge(const uint8_t* area, size_t bytes, IsoEntry& entry, bool& hidden,
                              std::string& error) {
  std::string name;
  bool named = false;
  for (int hops = 0;; ++hops) {
    bool more = false;
    uint32_t block = 0, offset = 0, length = 0;
    while (bytes >= 4) {
      const size_t len = area[2];
      // A broken entry ends the Rock Ridge data; the plain name stays.
      if (len < 4 || len > bytes) break;
      const uint8_t a = area[0], b = area[1];
      if (a == 'S' && b == 'T') break;
      if (a == 'N' && b == 'M' && len >= 5 && (area[4] & 0x06) == 0) {
        name.append(reinterpret_cast<const char*>(area + 5),
                    std::min(len - 5, kMaxNameBytes - std::min(kMaxNameBytes, name.size())));
        named = true;
      } else if (a == 'C' && b == 'E' && len >= 28) {
        more = true;
        block = Le32(area + 4);
        offset = Le32(area + 12);
        length = Le32(area + 20);
      } else if (a == 'R' && b == 'E') {
        hidden = true;  // a directory moved here from deep down; it is listed where it belongs
      } else if (a == 'S' && b == 'L') {
        hidden = true;  // symbolic links are not followed
      } else if (a == 'C' && b == 'L' && len >= 12) {
        entry.directory = true;
        entry.lba = Le32(area + 4);
        entry.size = 0;
        entry.sizeFromSelf = true;
      }
      area += len;
      bytes -= len;
    }
    if (!more || hops >= limits_.maxContinuations) break;
    if (offset >= kDataSectorBytes || length > kDataSectorBytes - offset) {
      error = disc_.Name() + ": a Rock Ridge continuation area runs past its sector " +
              std::to_string(block);
      return false;
    }
    if (!haveContinuation_ || continuationLba_ != block) {
      if (++continuationReads_ > continuationBound_) {
        error = disc_.Name() + ": more than " + std::to_string(continuationBound_) +
                " Rock Ridge continuation areas in one directory";
        return false;
      }
      haveContinuation_ = false;
      if (!ReadSectors(block, 1, continuation_, error)) return false;
      haveContinuation_ = true;
      continuationLba_ = block;
    }
    area = continuation_ + offset;
    bytes = length;
  }
  if (named && !name.empty()) entry.name = IsUtf8WithMultiByte(name) ? ToCp932(name) : name;
  return true;
}

bool IsoFileSystem::ParseRecord(const uint8_t* r, IsoEntry& entry, bool& hidden,
                                std::string& error) {
  const size_t len = r[0];
  const size_t nameBytes = r[32];
  const uint64_t lba = uint64_t{Le32(r + 2)} + r[1];
  if (lba > 0xffffffffu) {
    error = disc_.Name() + ": a directory record points past any disc";
    return false;
  }
  entry.lba = static_cast<uint32_t>(lba);
  entry.size = Le32(r + 10);
  entry.directory = (r[25] & 0x02) != 0;
  entry.scattered = r[26] != 0 || r[27] != 0;
  if (names_ == IsoNames::kJoliet) {
    entry.name = ToCp932(Utf16BeToUtf8(r + 33, nameBytes));
    TrimVersion(entry.name, false);
  } else {
    entry.name.assign(reinterpret_cast<const char*>(r + 33), nameBytes);
    TrimVersion(entry.name, true);
  }
  if (names_ == IsoNames::kRockRidge) {
    size_t su = 33 + nameBytes + (nameBytes % 2 == 0 ? 1 : 0) + size_t(suspSkip_);
    // genisoimage's SP skips the attributes; a disc whose SP does not is read as Linux does.
    if (xaFirst_ && suspSkip_ == 0 && su + kXaBytes <= len && IsXa(r + su)) su += kXaBytes;
    if (su < len && !RockRidge(r + su, len - su, entry, hidden, error)) return false;
  }
  return true;
}

bool IsoFileSystem::ParseDirectory(const IsoEntry& directory, std::vector<IsoEntry>& entries,
                                   std::string& error) {
  IsoEntry dir = directory;
  const std::string name = "the directory at sector " + std::to_string(dir.lba);
  std::vector<uint8_t> chunk(size_t(kDirectoryChunk) * kDataSectorBytes);
  if (dir.sizeFromSelf) {
    if (!ReadSectors(dir.lba, 1, chunk.data(), error)) return false;
    if (chunk[0] < kMinRecord || chunk[32] != 1 || chunk[33] != 0) {
      error = disc_.Name() + ": " + name + " has no \".\" record";
      return false;
    }
    dir.size = Le32(&chunk[10]);
  }
  if (dir.size > limits_.maxDirectoryBytes) {
    error = disc_.Name() + ": " + name + " claims " + std::to_string(dir.size) +
            " bytes, more than the " + std::to_string(limits_.maxDirectoryBytes) +
            " bytes of directories a CD can hold";
    return false;
  }
  if (!InTrack(dir.lba, dir.size)) {
    error = disc_.Name() + ": " + name + " lies past the end of the data track";
    return false;
  }
  const int32_t sectors =
      static_cast<int32_t>((dir.size + kDataSectorBytes - 1) / kDataSectorBytes);
  continuationReads_ = 0;
  // Continuation areas come a few to a sector: a large directory has more of them.
  continuationBound_ = std::max(limits_.maxContinuationReads, sectors);
  size_t nameBytes = 0;
  // The records after one marked "more extents follow" hold the rest of its file; `chain` is
  // that file's entry, or null when it is not listed.
  bool inChain = false;
  constexpr size_t kNone = SIZE_MAX;
  size_t chain = kNone;
  for (int32_t s = 0; s < sectors; s += kDirectoryChunk) {
    const int32_t n = std::min(kDirectoryChunk, sectors - s);
    if (!ReadSectors(dir.lba + s, n, chunk.data(), error)) return false;
    for (int32_t i = 0; i < n; ++i) {
      const uint8_t* sector = chunk.data() + size_t(i) * kDataSectorBytes;
      const size_t usable =
          std::min<uint64_t>(kDataSectorBytes, dir.size - uint64_t(s + i) * kDataSectorBytes);
      size_t pos = 0;
      while (pos < usable) {
        const size_t len = sector[pos];
        if (len == 0) break;  // records do not cross sectors: the rest is padding
        if (len < kMinRecord || pos + len > usable || 33 + size_t(sector[pos + 32]) > len) {
          error = disc_.Name() + ": " + name + " is damaged (a record of " + std::to_string(len) +
                  " bytes at byte " + std::to_string(pos) + " of its sector " +
                  std::to_string(dir.lba + s + i) + ")";
          return false;
        }
        const uint8_t* r = sector + pos;
        pos += len;
        const bool continuation = inChain;
        inChain = (r[25] & 0x80) != 0;
        if (continuation) {
          if (chain == kNone) continue;
          IsoEntry& file = entries[chain];
          if (file.extents.size() >= limits_.maxExtentsPerFile) {
            error = disc_.Name() + ": " + ForMessage(file.name) + " in " + name +
                    " is kept in more than " + std::to_string(limits_.maxExtentsPerFile) +
                    " extents";
            return false;
          }
          const uint64_t lba = uint64_t{Le32(r + 2)} + r[1];
          if (lba > 0xffffffffu) {
            error = disc_.Name() + ": a directory record points past any disc";
            return false;
          }
          const IsoExtent extent{static_cast<uint32_t>(lba), Le32(r + 10)};
          file.extents.push_back(extent);
          file.size += extent.size;
          if (r[26] != 0 || r[27] != 0) file.scattered = true;
          if (!inChain) chain = kNone;
          continue;
        }
        chain = kNone;
        if (r[32] == 1 && (r[33] == 0 || r[33] == 1)) continue;  // "." and ".."
        if (r[25] & 0x04) continue;  // associated files (Macintosh resource forks)
        IsoEntry entry;
        bool hidden = false;
        if (!ParseRecord(r, entry, hidden, error)) return false;
        if (hidden || entry.name.empty()) continue;
        nameBytes += entry.name.size();
        if (entries.size() >= limits_.maxEntriesPerDirectory ||
            nameBytes > limits_.maxNameBytesPerDirectory) {
          error = disc_.Name() + ": " + name + " holds more than " +
                  std::to_string(limits_.maxEntriesPerDirectory) + " entries or " +
                  std::to_string(limits_.maxNameBytesPerDirectory) +
                  " bytes of names, more than a CD can";
          return false;
        }
        if (inChain && !entry.directory) entry.extents.push_back({entry.lba, entry.size});
        entries.push_back(std::move(entry));
        if (inChain && !entries.back().directory) chain = entries.size() - 1;
      }
    }
  }
  return true;
}

const IsoFileSystem::Cached* IsoFileSystem::Directory(const IsoEntry& directory,
                                                      std::string& error) {
  if (auto it = cacheIndex_.find(directory.lba); it != cacheIndex_.end()) {
    cache_.splice(cache_.begin(), cache_, it->second);
    return &cache_.front();
  }
  if (large_ && large_->lba == directory.lba) return &*large_;
  Cached made;
  made.lba = directory.lba;
  if (!ParseDirectory(directory, made.entries, error)) return nullptr;
  made.byName.resize(made.entries.size());
  for (size_t i = 0; i < made.byName.size(); ++i) made.byName[i] = static_cast<uint32_t>(i);
  std::stable_sort(made.byName.begin(), made.byName.end(), [&](uint32_t a, uint32_t b) {
    return IsoNameLess(made.entries[a].name, made.entries[b].name);
  });
  made.bytes = sizeof(Cached) + made.entries.capacity() * sizeof(IsoEntry) +
               made.byName.capacity() * sizeof(uint32_t);
  for (const IsoEntry& e : made.entries)
    made.bytes += e.name.size() + e.extents.capacity() * sizeof(IsoExtent);
  if (made.bytes > limits_.cacheBytes) {
    large_ = std::move(made);
    return &*large_;
  }
  while (!cache_.empty() && cacheBytes_ + made.bytes > limits_.cacheBytes) {
    cacheBytes_ -= cache_.back().bytes;
    cacheIndex_.erase(cache_.back().lba);
    cache_.pop_back();
  }
  cacheBytes_ += made.bytes;
  cache_.push_front(std::move(made));
  cacheIndex_[directory.lba] = cache_.begin();
  return &cache_.front();
}

std::optional<IsoEntry> IsoFileSystem::Find(std::string_view path, std::string& error) {
  error.clear();
  const std::vector<std::string_view> parts = PathParts(path);
  if (parts.size() > size_t(limits_.maxDepth)) return std::nullopt;
  IsoEntry at = root_;
  for (std::string_view part : parts) {
    if (!at.directory || part == "..") return std::nullopt;
    const Cached* dir = Directory(at, error);
    if (!dir) return std::nullopt;
    // The first of the names that match, in the disc's order.
    const auto hit = std::lower_bound(dir->byName.begin(), dir->byName.end(), part,
                                      [&](uint32_t i, std::string_view wanted) {
                                        return IsoNameLess(dir->entries[i].name, wanted);
                                      });
    if (hit == dir->byName.end() || !IsoNameMatches(dir->entries[*hit].name, part))
      return std::nullopt;
    at = dir->entries[*hit];
  }
  return at;
}

bool IsoFileSystem::List(const IsoEntry& directory, std::vector<IsoEntry>& entries,
                         std::string& error) {
  entries.clear();
  if (!directory.directory) {
    error = ForMessage(directory.name) + " is not a folder";
    return false;
  }
  const Cached* found = Directory(directory, error);
  if (!found) return false;
  entries = found->entries;
  return true;
}

bool IsoFileSystem::List(std::string_view path, std::vector<IsoEntry>& entries,
                         std::string& error) {
  std::optional<IsoEntry> dir = Find(path, error);
  if (!dir) {
    entries.clear();
    if (error.empty()) error = ForMessage(path) + ": no such folder";
    return false;
  }
  return List(*dir, entries, error);
}

bool IsoFileSystem::Read(const IsoEntry& file, uint64_t offset, std::span<uint8_t> out,
                         std::string& error) {
  const std::string name = ForMessage(file.name);
  if (file.directory) {
    error = name + " is a folder";
    return false;
  }
  if (file.scattered) {
    error = name + " is interleaved (its sectors alternate with gaps), which is not read";
    return false;
  }
  if (offset > file.size || out.size() > file.size - offset) {
    error = name + " has " + std::to_string(file.size) + " bytes, fewer than asked for";
    return false;
  }
  if (out.empty()) return true;
  if (file.extents.empty()) return ReadExtent(file, {file.lba, file.size}, offset, out, error);
  uint64_t at = 0;  // where the extent starts in the file
  size_t done = 0;
  for (const IsoExtent& extent : file.extents) {
    const uint64_t want = offset + done;
    if (done == out.size()) break;
    if (want < at + extent.size) {
      const size_t take =
          static_cast<size_t>(std::min<uint64_t>(at + extent.size - want, out.size() - done));
      if (!ReadExtent(file, extent, want - at, out.subspan(done, take), error)) return false;
      done += take;
    }
    at += extent.size;
  }
  return true;
}

bool IsoFileSystem::ReadExtent(const IsoEntry& file, const IsoExtent& extent, uint64_t offset,
                               std::span<uint8_t> out, std::string& error) {
  if (!InTrack(extent.lba, extent.size)) {
    error = disc_.Name() + ": the data of " + ForMessage(file.name) + " (from sector " +
            std::to_string(extent.lba) + ", " + std::to_string(extent.size) +
            " bytes) lies past the end of the data track";
    return false;
  }
  uint8_t bounce[kDataSectorBytes];
  size_t done = 0;
  while (done < out.size()) {
    const uint64_t at = offset + done;
    const uint32_t sector = extent.lba + static_cast<uint32_t>(at / kDataSectorBytes);
    const size_t within = at % kDataSectorBytes;
    if (within == 0 && out.size() - done >= kDataSectorBytes) {
      const int32_t n =
          static_cast<int32_t>(std::min<size_t>((out.size() - done) / kDataSectorBytes, 1 << 20));
      if (!ReadSectors(sector, n, out.data() + done, error)) return false;
      done += size_t(n) * kDataSectorBytes;
    } else {
      if (!ReadSectors(sector, 1, bounce, error)) return false;
      const size_t take = std::min(kDataSectorBytes - within, out.size() - done);
      std::memcpy(out.data() + done, bounce + within, take);
      done += take;
    }
  }
  return true;
}

bool IsoFileSystem::ReadFile(std::string_view path, std::vector<uint8_t>& bytes, std::string& error,
                             uint64_t maxBytes) {
  bytes.clear();
  std::optional<IsoEntry> file = Find(path, error);
  if (!file) {
    if (error.empty()) error = ForMessage(path) + ": no such file";
    return false;
  }
  if (file->size > maxBytes) {
    error = ForMessage(path) + " has " + std::to_string(file->size) + " bytes, more than " +
            std::to_string(maxBytes);
    return false;
  }
  bytes.resize(file->size);
  return Read(*file, 0, bytes, error);
}

bool IsoFileSystem::Walk(
    const std::function<bool(std::string_view path, const IsoEntry& entry)>& visit,
    std::string& error) {
  struct Pending {
    IsoEntry dir;
    std::string path;
    int depth;
  };
  std::vector<Pending> pending{{root_, "", 0}};
  std::unordered_set<uint32_t> seen{root_.lba};
  size_t count = 0;
  uint64_t listed = 0;
  std::vector<IsoEntry> entries;
  while (!pending.empty()) {
    Pending item = std::move(pending.back());
    pending.pop_back();
    listed += item.dir.sizeFromSelf ? kDataSectorBytes : item.dir.size;
    if (listed > limits_.maxWalkBytes) {
      error = disc_.Name() + ": more than " + std::to_string(limits_.maxWalkBytes) +
              " bytes of directories";
      return false;
    }
    if (!List(item.dir, entries, error)) return false;
    for (const IsoEntry& e : entries) {
      if (++count > limits_.maxWalkEntries) {
        error = disc_.Name() + ": more than " + std::to_string(limits_.maxWalkEntries) +
                " files and folders";
        return false;
      }
      std::string path = item.path.empty() ? e.name : item.path + "/" + e.name;
      if (!visit(path, e)) return true;
      if (!e.directory) continue;
      if (item.depth + 1 >= limits_.maxDepth) {
        error = disc_.Name() + ": " + ForMessage(path) + " lies deeper than " +
                std::to_string(limits_.maxDepth) + " folders";
        return false;
      }
      if (!seen.insert(e.lba).second) {
        error = disc_.Name() + ": " + ForMessage(path) +
                " leads back to a folder met before (the directories form a loop)";
        return false;
      }
      pending.push_back({e, std::move(path), item.depth + 1});
    }
  }
  return true;
}

}  // namespace twd3
