#include "formats/sound_file.h"

#include <algorithm>
#include <cstring>

#include "formats/bytes.h"

namespace twd3 {
namespace {

// Chunk headers looked at before giving up on finding the samples.
constexpr int kMaxChunks = 64;

uint16_t Be16(const uint8_t* p) {
  return uint16_t(p[1] | p[0] << 8);
}

// Reads up to out.size() bytes at `offset`, fewer at the end of the file.
size_t ReadSome(const ImageFile& file, uint64_t offset, std::span<uint8_t> out, std::string& error,
                bool& failed) {
  if (offset >= file.Size()) return 0;
  const size_t n = static_cast<size_t>(std::min<uint64_t>(out.size(), file.Size() - offset));
  if (!file.ReadAt(offset, out.first(n), error)) failed = true;
  return failed ? 0 : n;
}

bool ProbeWave(const ImageFile& file, SoundFileLayout& layout, std::string& error) {
  const uint64_t size = file.Size();
  bool failed = false;
  bool cdFormat = false, haveFormat = false;
  uint64_t pos = 12;
  for (int i = 0; i < kMaxChunks && pos + 8 <= size; ++i) {
    uint8_t header[8 + 40];
    const size_t got = ReadSome(file, pos, header, error, failed);
    if (failed) return false;
    if (got < 8) break;
    const uint64_t chunkBytes = Le32(header + 4);
    if (std::memcmp(header, "fmt ", 4) == 0 && chunkBytes >= 16 && got >= 24) {
      const uint8_t* f = header + 8;
      uint16_t tag = Le16(f);
      // WAVE_FORMAT_EXTENSIBLE names its format in the first two bytes of a GUID.
      if (tag == 0xfffe && chunkBytes >= 40 && got >= 8 + 26) tag = Le16(f + 24);
      haveFormat = true;
      cdFormat = tag == 1 && Le16(f + 2) == 2 && Le32(f + 4) == 44100 && Le16(f + 12) == 4 &&
                 Le16(f + 14) == 16;
    } else if (std::memcmp(header, "data", 4) == 0) {
      if (!haveFormat) break;
      layout.kind = cdFormat ? SoundFileKind::kCdAudio : SoundFileKind::kOther;
      layout.dataOffset = pos + 8;
      layout.dataBytes = std::min<uint64_t>(chunkBytes, size - std::min(size, pos + 8));
      return true;
    }
    pos += 8 + chunkBytes + (chunkBytes & 1);
  }
  layout = {};
  return true;
}

// The 80-bit extended number 44100.
constexpr uint8_t kRate44100[10] = {0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0};

bool ProbeAiff(const ImageFile& file, bool compressed, SoundFileLayout& layout,
               std::string& error) {
  const uint64_t size = file.Size();
  bool failed = false;
  bool cdFormat = false, haveFormat = false, bigEndian = true;
  uint64_t pos = 12;
  for (int i = 0; i < kMaxChunks && pos + 8 <= size; ++i) {
    uint8_t header[8 + 22];
    const size_t got = ReadSome(file, pos, header, error, failed);
    if (failed) return false;
    if (got < 8) break;
    const uint64_t chunkBytes = Be32(header + 4);
    if (std::memcmp(header, "COMM", 4) == 0 && chunkBytes >= 18 && got >= 26) {
      const uint8_t* c = header + 8;
      haveFormat = true;
      cdFormat = Be16(c) == 2 && Be16(c + 6) == 16 && std::memcmp(c + 8, kRate44100, 10) == 0;
      if (compressed) {
        if (chunkBytes < 22 || got < 30) {
          cdFormat = false;
        } else if (std::memcmp(c + 18, "sowt", 4) == 0) {
          bigEndian = false;
        } else if (std::memcmp(c + 18, "NONE", 4) != 0) {
          cdFormat = false;
        }
      }
    } else if (std::memcmp(header, "SSND", 4) == 0 && got >= 16) {
      if (!haveFormat) break;
      const uint64_t skip = Be32(header + 8);
      const uint64_t start = pos + 16 + skip;
      layout.kind = !cdFormat   ? SoundFileKind::kOther
                    : bigEndian ? SoundFileKind::kCdAudioBigEndian
                                : SoundFileKind::kCdAudio;
      layout.dataOffset = std::min(start, size);
      const uint64_t declared = chunkBytes >= 8 + skip ? chunkBytes - 8 - skip : 0;
      layout.dataBytes = std::min(declared, size - layout.dataOffset);
      return true;
    }
    pos += 8 + chunkBytes + (chunkBytes & 1);
  }
  layout = {};
  return true;
}

}  // namespace

bool ProbeSoundFile(const ImageFile& file, SoundFileLayout& layout, std::string& error) {
  layout = {};
  uint8_t head[12];
  bool failed = false;
  const size_t got = ReadSome(file, 0, head, error, failed);
  if (failed) return false;
  if (got < 12) return true;
  if (std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0)
    return ProbeWave(file, layout, error);
  if (std::memcmp(head, "FORM", 4) == 0 && std::memcmp(head + 8, "AIFF", 4) == 0)
    return ProbeAiff(file, false, layout, error);
  if (std::memcmp(head, "FORM", 4) == 0 && std::memcmp(head + 8, "AIFC", 4) == 0)
    return ProbeAiff(file, true, layout, error);
  return true;
}

}  // namespace twd3
