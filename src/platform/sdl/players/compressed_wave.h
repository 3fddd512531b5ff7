#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace twd3 {

// A wave file whose sound SDL cannot read (GSM 6.10, MPEG audio, TrueSpeech, Yamaha ADPCM; or
// any of the era's formats when SDL refuses the file) decoded from memory with FFmpeg into signed
// 16-bit samples at `rate` and `channels`. Nothing, with why, when it does not decode or would
// come to more than `maxBytes`.
std::optional<std::vector<uint8_t>> DecodeCompressedWave(std::span<const uint8_t> bytes, int rate,
                                                         int channels, uint64_t maxBytes,
                                                         std::string* why);

}  // namespace twd3
