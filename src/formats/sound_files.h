#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace twd3 {

// The headers of the sound files a game plays, read before any player sees the bytes, so that a
// file that cannot play is named for what it is.

// A RIFF WAVE file's format: the tag of its "fmt " chunk (the sub-format's for
// WAVE_FORMAT_EXTENSIBLE), its channels and rate.
struct WaveFormat {
  uint16_t tag = 0;
  uint16_t channels = 0;
  uint32_t rate = 0;
};

// The format of a RIFF WAVE file with a data chunk, or why it has none (`why`: "it is not a RIFF
// WAVE file", "it holds no sound" ...). A format outside the era's that twd3 plays is no format
// either: PCM (integer or float), a-law, mu-law, MS, IMA and Yamaha ADPCM, GSM 6.10, TrueSpeech,
// MPEG layer 1, 2 and 3.
std::optional<WaveFormat> ReadWaveFormat(std::span<const uint8_t> bytes, std::string* why);

// Whether SDL's own reader takes the format (PCM, float, a-law, mu-law, MS and IMA ADPCM); the
// rest are decoded with FFmpeg.
bool SdlReadsWaveFormat(uint16_t tag);

// The standard MIDI file that `bytes` hold: the bytes themselves, or the "data" chunk of a RIFF
// RMID file. Nothing, with why, when there is none. `tracks` is the number of tracks its header
// says it has.
std::optional<std::span<const uint8_t>> FindStandardMidi(std::span<const uint8_t> bytes,
                                                         int* tracks, std::string* why);

}  // namespace twd3
