#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace twd3 {

// What reads the waves SDL cannot (DecodeCompressedWave, or the players' module's): the same
// arguments and result as ConvertWave.
using CompressedWaveDecoder = std::function<std::optional<std::vector<uint8_t>>(
    std::span<const uint8_t> bytes, int rate, int channels, uint64_t maxBytes, std::string* why)>;

// A wave file read from memory and converted to signed 16-bit samples at `rate` and `channels`,
// whole sample frames only: SDL's reader for PCM, float, a-law, mu-law and MS and IMA ADPCM,
// `compressed` (FFmpeg's decoders) for GSM 6.10, MPEG audio, TrueSpeech and Yamaha ADPCM and for
// what SDL refuses; it is called only for those. Nothing, with why (for "the sound X does not
// play: WHY"), when the bytes are not a RIFF WAVE file of those formats, are damaged, or would
// convert to more than `maxBytes`.
std::optional<std::vector<uint8_t>> ConvertWave(std::span<const uint8_t> bytes, int rate,
                                                int channels, uint64_t maxBytes, std::string* why,
                                                const CompressedWaveDecoder& compressed);

}  // namespace twd3
