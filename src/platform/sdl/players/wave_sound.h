#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace twd3 {

// A wave file read from memory and converted to signed 16-bit samples at `rate` and `channels`,
// whole sample frames only: SDL's reader for PCM, float, a-law, mu-law and MS and IMA ADPCM,
// FFmpeg's decoders for GSM 6.10, MPEG audio, TrueSpeech and Yamaha ADPCM (and for what SDL
// refuses). Nothing, with why (for "the sound X does not play: WHY"), when the bytes are not a
// RIFF WAVE file of those formats, are damaged, or would convert to more than `maxBytes`.
std::optional<std::vector<uint8_t>> ConvertWave(std::span<const uint8_t> bytes, int rate,
                                                int channels, uint64_t maxBytes,
                                                std::string* why = nullptr);

}  // namespace twd3
