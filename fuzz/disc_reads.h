// What the disc fuzzers do with a table that opened: read at the edges of every track and of the
// disc, as data and as audio. Any of it may fail; none of it may crash or read out of bounds.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "formats/disc_image.h"

namespace twd3::fuzz {

// 60 sectors: raw Mode 1 sectors (the even ones) and audio (the odd ones).
inline const std::vector<uint8_t>& SectorFile() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> b(60 * 2352);
    for (size_t i = 0; i < 60; ++i) {
      uint8_t* s = b.data() + i * 2352;
      for (size_t j = 0; j < 2352; ++j) s[j] = static_cast<uint8_t>(i * 13 + j);
      if (i % 2 == 0) {
        std::memset(s, 0xff, 12);
        s[0] = s[11] = 0;
        s[15] = i % 4 == 0 ? 1 : 2;
      }
    }
    return b;
  }();
  return bytes;
}

inline void ReadEdges(const DiscImage& disc) {
  std::vector<uint8_t> buffer(3 * 2352);
  std::string error;
  for (const DiscTrack& t : disc.Tracks()) {
    const int32_t at[] = {t.start - t.pregap, t.start - 1, t.start, t.start + t.length - 2,
                          t.start + t.length};
    for (int32_t lba : at) {
      disc.ReadData(lba, 3, buffer, error);
      disc.ReadAudio(lba, 3, buffer, error);
    }
  }
  disc.ReadData(disc.End() - 1, 1, buffer, error);
}

}  // namespace twd3::fuzz
