#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace twd3 {

// A wave file read from memory (SDL's reader: PCM, ADPCM, a-law, mu-law, float) and converted to
// signed 16-bit samples at `rate` and `channels`, whole sample frames only. Nothing when the
// bytes are not a RIFF WAVE file, are damaged, or would convert to more than `maxBytes`.
std::optional<std::vector<uint8_t>> ConvertWave(std::span<const uint8_t> bytes, int rate,
                                                int channels, uint64_t maxBytes);

}  // namespace twd3
