#include "platform/sdl/players/wave_sound.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "formats/bytes.h"
#include "formats/sound_files.h"

namespace twd3 {
namespace {

// SDL's reader trusts the header far enough to ask for gigabytes on a file of a few hundred
// bytes: a format no sound card plays is refused, and a data chunk said to be longer than the file
// is cut to what is there (in `copy`, which the result then points into).
std::optional<std::span<const uint8_t>> Sane(std::span<const uint8_t> bytes,
                                             std::vector<uint8_t>& copy) {
  bool format = false;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const uint32_t size = Le32(bytes.data() + at + 4);
    const size_t left = bytes.size() - at - 8;
    if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0) {
      if (size < 16 || left < 16) return std::nullopt;
      const uint8_t* f = bytes.data() + at + 8;
      const unsigned channels = f[2] | f[3] << 8;
      const uint32_t rate = Le32(f + 4);
      const unsigned blockAlign = f[12] | f[13] << 8;
      if (channels < 1 || channels > 8 || rate < 1000 || rate > 192000 || blockAlign < 1 ||
          blockAlign > 8192) {
        return std::nullopt;
      }
      format = true;
    } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
      if (!format) return std::nullopt;
      if (size <= left) return bytes;
      copy.assign(bytes.begin(), bytes.end());
      for (int i = 0; i < 4; ++i) copy[at + 4 + i] = static_cast<uint8_t>(left >> (8 * i));
      return std::span<const uint8_t>(copy);
    }
    if (size > left) return std::nullopt;
    at += 8 + static_cast<size_t>(size) + (size & 1);
  }
  return std::nullopt;
}

// SDL's reader and converter, for the formats it knows.
std::optional<std::vector<uint8_t>> ConvertWithSdl(std::span<const uint8_t> bytes, int rate,
                                                   int channels, uint64_t maxBytes,
                                                   std::string& why, bool& tooLarge) {
  std::vector<uint8_t> copy;
  const auto sane = Sane(bytes, copy);
  why = "it is damaged";
  if (!sane) return std::nullopt;
  SDL_RWops* rw = SDL_RWFromConstMem(sane->data(), static_cast<int>(sane->size()));
  if (!rw) return std::nullopt;
  SDL_AudioSpec loaded{};
  uint8_t* data = nullptr;
  uint32_t length = 0;
  if (!SDL_LoadWAV_RW(rw, 1, &loaded, &data, &length)) {
    why = std::string("it is damaged (") + SDL_GetError() + ")";
    return std::nullopt;
  }
  SDL_AudioCVT cvt{};
  const int built = SDL_BuildAudioCVT(&cvt, loaded.format, loaded.channels, loaded.freq,
                                      AUDIO_S16SYS, channels, rate);
  const uint64_t room = static_cast<uint64_t>(length) * std::max(cvt.len_mult, 1);
  if (built < 0 || length == 0 || room > maxBytes || room > INT_MAX) {
    SDL_FreeWAV(data);
    tooLarge = built >= 0 && length > 0;
    if (tooLarge) {
      why = "it would take more than " + std::to_string(maxBytes >> 20) + " MB once converted";
    }
    return std::nullopt;
  }
  std::vector<uint8_t> out(room, 0);
  std::memcpy(out.data(), data, length);
  SDL_FreeWAV(data);
  size_t converted = length;
  if (built == 1) {
    cvt.buf = out.data();
    cvt.len = static_cast<int>(length);
    if (SDL_ConvertAudio(&cvt) != 0) return std::nullopt;
    converted = static_cast<size_t>(std::max(cvt.len_cvt, 0));
  }
  converted = std::min(converted, out.size());
  converted -= converted % (sizeof(int16_t) * static_cast<size_t>(channels));
  if (converted == 0) {
    why = "it holds no sound";
    return std::nullopt;
  }
  out.resize(converted);
  return out;
}

}  // namespace

std::optional<std::vector<uint8_t>> ConvertWave(std::span<const uint8_t> bytes, int rate,
                                                int channels, uint64_t maxBytes, std::string* why,
                                                const CompressedWaveDecoder& compressed) {
  std::string ignored;
  if (!why) why = &ignored;
  if (bytes.size() > INT_MAX) {
    *why = "it is larger than 2 GB";
    return std::nullopt;
  }
  const std::optional<WaveFormat> format = ReadWaveFormat(bytes, why);
  if (!format) return std::nullopt;
  std::string sdlWhy;
  if (SdlReadsWaveFormat(format->tag)) {
    bool tooLarge = false;
    if (auto samples = ConvertWithSdl(bytes, rate, channels, maxBytes, sdlWhy, tooLarge)) {
      return samples;
    }
    if (tooLarge) {
      *why = sdlWhy;
      return std::nullopt;
    }
  }
  // SDL reads neither GSM nor MPEG audio, and refuses files that FFmpeg may still make out.
  std::optional<std::vector<uint8_t>> samples;
  if (compressed) samples = compressed(bytes, rate, channels, maxBytes, why);
  if (!samples && !sdlWhy.empty()) *why = sdlWhy;
  return samples;
}

}  // namespace twd3
