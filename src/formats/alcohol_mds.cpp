#include "formats/alcohol_mds.h"

#include <cstring>
#include <map>

#include "formats/sjis.h"

namespace twd3 {

namespace {

constexpr uint64_t kMaxMdsBytes = 16 << 20;
constexpr size_t kHeaderBytes = 88;
constexpr size_t kSessionBytes = 24;
constexpr size_t kTrackBytes = 80;
constexpr size_t kMaxNameChars = 1024;

uint16_t Le16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t Le64(const uint8_t* p) {
  return uint64_t(Le32(p)) | uint64_t(Le32(p + 4)) << 32;
}

// The file name at `offset`: 8-bit (code page 932 on Japanese Windows) or UTF-16LE, ended by a
// NUL inside the descriptor.
bool ReadName(std::span<const uint8_t> d, uint64_t offset, bool wide, std::string& name) {
  name.clear();
  if (offset >= d.size()) return false;
  if (!wide) {
    std::string raw;
    for (uint64_t i = offset; i < d.size(); ++i) {
      if (d[i] == 0) {
        const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(raw.data()),
                                             raw.size());
        name = IsValidUtf8(bytes) ? raw : SjisToUtf8(raw);
        return true;
      }
      if (raw.size() >= kMaxNameChars) return false;
      raw += static_cast<char>(d[i]);
    }
    return false;
  }
  for (uint64_t i = offset; i + 1 < d.size(); i += 2) {
    uint32_t c = Le16(&d[i]);
    if (c == 0) return true;
    if (name.size() >= kMaxNameChars * 3) return false;
    if (c >= 0xd800 && c < 0xdc00 && i + 3 < d.size()) {
      const uint32_t low = Le16(&d[i + 2]);
      if (low >= 0xdc00 && low < 0xe000) {
        c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
        i += 2;
      }
    }
    if (c >= 0xd800 && c < 0xe000) c = 0xfffd;
    AppendUtf8(name, c);
  }
  return false;
}

}  // namespace

bool ParseMds(std::span<const uint8_t> d, MdsDescriptor& mds, std::string& error) {
  mds = {};
  const auto fail = [&](const std::string& what) {
    error = what;
    return false;
  };
  if (d.size() < kHeaderBytes || std::memcmp(d.data(), "MEDIA DESCRIPTOR", 16) != 0)
    return fail("no \"MEDIA DESCRIPTOR\" header: this is no .mds");
  if (d[16] != 1)
    return fail("descriptor version " + std::to_string(d[16]) + "." + std::to_string(d[17]) +
                ", of which only 1.x is read");
  const uint16_t medium = Le16(&d[0x12]);
  if (medium > 2) return fail("not a CD (medium type " + std::to_string(medium) + ")");
  const uint16_t sessions = Le16(&d[0x14]);
  const uint64_t sessionsAt = Le32(&d[0x50]);
  if (sessions == 0 || sessions > 99) return fail(std::to_string(sessions) + " sessions");
  if (sessionsAt > d.size() || uint64_t{sessions} * kSessionBytes > d.size() - sessionsAt)
    return fail("its session blocks lie past its end");
  int tracksSeen = 0;
  for (uint16_t s = 0; s < sessions; ++s) {
    const uint8_t* b = &d[sessionsAt + s * kSessionBytes];
    MdsSession session;
    session.start = static_cast<int32_t>(Le32(b));
    session.end = static_cast<int32_t>(Le32(b + 4));
    const uint8_t blocks = b[10];
    const uint64_t blocksAt = Le32(b + 20);
    const std::string which = "session " + std::to_string(s + 1);
    if (blocksAt > d.size() || uint64_t{blocks} * kTrackBytes > d.size() - blocksAt)
      return fail(which + ": its track blocks lie past the end of the descriptor");
    for (uint8_t i = 0; i < blocks; ++i) {
      const uint8_t* t = &d[blocksAt + i * kTrackBytes];
      const uint8_t point = t[4];
      if (point < 1 || point > 99) continue;  // lead-in entries (A0, A1, A2 …)
      if (++tracksSeen > 99) return fail("more than 99 tracks");
      MdsTrack track;
      track.point = point;
      track.mode = t[0];
      track.subchannel = t[1];
      track.adrControl = t[2];
      track.sectorSize = Le16(t + 16);
      track.startSector = Le32(t + 36);
      track.startOffset = Le64(t + 40);
      const std::string name = "track " + std::to_string(point);
      if (const uint64_t extraAt = Le32(t + 12); extraAt != 0) {
        if (extraAt > d.size() || d.size() - extraAt < 8)
          return fail(name + ": its pregap and length lie past the end of the descriptor");
        track.hasExtra = true;
        track.pregap = Le32(&d[extraAt]);
        track.length = Le32(&d[extraAt + 4]);
      }
      const uint32_t files = Le32(t + 48);
      const uint64_t footerAt = Le32(t + 52);
      if (files != 1)
        return fail(name + " is kept in " + std::to_string(files) +
                    " files; only images in one file are read");
      if (footerAt == 0 || footerAt > d.size() || d.size() - footerAt < 16)
        return fail(name + ": the footer naming its file lies past the end of the descriptor");
      if (!ReadName(d, Le32(&d[footerAt]), Le32(&d[footerAt + 4]) != 0, track.fileName) ||
          track.fileName.empty())
        return fail(name + ": the name of its file is not inside the descriptor");
      session.tracks.push_back(std::move(track));
    }
    mds.sessions.push_back(std::move(session));
  }
  if (tracksSeen == 0) return fail("no tracks");
  return true;
}

std::unique_ptr<DiscImage> BuildMdsImage(const MdsDescriptor& mds, std::string_view mdsName,
                                         const ImageFileOpener& open, std::string& error) {
  const std::string name(mdsName);
  const auto fail = [&](const std::string& what) {
    error = name + ": " + what;
    return nullptr;
  };
  std::vector<DiscFile> files;
  std::map<std::string, int> fileIndex;
  std::vector<DiscTrack> tracks;
  std::vector<DiscSpan> spans;
  int64_t previousEnd = -kMaxDiscSectors;
  for (const MdsSession& session : mds.sessions) {
    for (size_t i = 0; i < session.tracks.size(); ++i) {
      const MdsTrack& m = session.tracks[i];
      const std::string which = "track " + std::to_string(m.point);
      DiscTrack t;
      t.number = m.point;
      // Only the low four bits count, as Alcohol itself reads them.
      switch (m.mode & 0x0f) {
        case 0x1:
        case 0x9:
          t.mode = TrackMode::kAudio;
          break;
        case 0x2:
        case 0xa:
          t.mode = TrackMode::kMode1;
          break;
        case 0x4:
        case 0xc:
          t.mode = TrackMode::kMode2Form1;
          break;
        case 0x5:
        case 0xd:
          t.mode = TrackMode::kMode2Form2;
          break;
        case 0x6:
        case 0xe:
          return fail(which + " has an unknown mode");
        default:
          t.mode = TrackMode::kMode2;
      }
      const uint32_t stride = m.sectorSize;
      uint32_t main = stride;
      if (m.subchannel == 8 || stride == kRawSectorBytes + kSubchannelBytes) {
        if (stride != kRawSectorBytes + kSubchannelBytes)
          return fail(which + ": " + std::to_string(stride) + " bytes a sector with subchannels");
        main = kRawSectorBytes;
      }
      SectorFormat format;
      switch (main) {
        case kRawSectorBytes:
          format = SectorFormat::kRaw;
          break;
        case kDataSectorBytes:
          format = SectorFormat::kUserData;
          break;
        case 2336:
          format = SectorFormat::kMode2;
          break;
        case 2324:
          format = SectorFormat::kForm2;
          break;
        default:
          return fail(which + ": " + std::to_string(stride) + " bytes a sector");
      }
      const int64_t start = m.startSector;
      int64_t length = m.hasExtra ? int64_t{m.length} : 0;
      if (!m.hasExtra || length == 0) {
        const int64_t next = i + 1 < session.tracks.size()
                                 ? int64_t{session.tracks[i + 1].startSector}
                                 : session.end;
        length = next - start;
      }
      if (start >= kMaxDiscSectors || length <= 0 || start + length > kMaxDiscSectors)
        return fail(which + ": sectors " + std::to_string(start) + " to " +
                    std::to_string(start + length) + " are no part of a CD");
      if (start < previousEnd)
        return fail(which + " starts at sector " + std::to_string(start) +
                    ", inside the track before it (which ends at " + std::to_string(previousEnd) +
                    ")");
      // Pregaps are not kept in the .mdf: silence, as far as the track before leaves room.
      const int64_t pregap = std::min<int64_t>(m.pregap, start - previousEnd);
      auto [found, added] = fileIndex.try_emplace(m.fileName, static_cast<int>(files.size()));
      if (added) {
        std::string why;
        std::unique_ptr<ImageFile> file = open(m.fileName, why);
        if (!file) return fail(which + ": " + why);
        // "*.mdf" is named in messages as the file it stands for.
        std::string shown = m.fileName;
        if (shown.size() > 1 && shown[0] == '*' && shown[1] == '.')
          shown = std::filesystem::path(name).stem().string() + shown.substr(1);
        files.push_back({std::move(shown), std::move(file)});
      }
      t.start = static_cast<int32_t>(start);
      const int index = static_cast<int>(tracks.size());
      tracks.push_back(t);
      if (pregap > 0)
        spans.push_back(
            {static_cast<int32_t>(start - pregap), static_cast<int32_t>(pregap), index});
      spans.push_back({static_cast<int32_t>(start), static_cast<int32_t>(length), index,
                       found->second, m.startOffset, stride, format, 0});
      previousEnd = start + length;
    }
  }
  return DiscImage::Create(name, std::move(files), std::move(tracks), std::move(spans), error);
}

std::unique_ptr<DiscImage> OpenMdsImage(const std::filesystem::path& path, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!ReadSmallFile(path, kMaxMdsBytes, bytes, error)) return nullptr;
  const std::string name = DisplayName(path);
  MdsDescriptor mds;
  if (!ParseMds(bytes, mds, error)) {
    error = name + ": " + error;
    return nullptr;
  }
  const ImageFileOpener beside = FilesBeside(path);
  const std::string stem = path.stem().string();
  // "*.mdf" stands for the .mdf of the descriptor's own name.
  const ImageFileOpener open = [&](std::string_view file, std::string& why) {
    if (file.size() > 1 && file[0] == '*' && file[1] == '.')
      return beside(stem + std::string(file.substr(1)), why);
    return beside(file, why);
  };
  return BuildMdsImage(mds, name, open, error);
}

}  // namespace twd3
