/*
 * Decodes a WAVE file held in memory and converts it to interleaved 16-bit samples in native byte
 * order, at the caller's rate and channel count, giving nullopt on any failure or when no whole
 * frame results.
 */
#include "platform/sdl/wave_sound.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace twd3 {

std::optional<std::vector<uint8_t>> ConvertWave(std::span<const uint8_t> bytes, int rate,
                                                int channels, uint64_t maxBytes) {
  if (bytes.size() < 12 || bytes.size() > INT_MAX || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    return std::nullopt;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return std::nullopt;
  SDL_AudioSpec spec{};
  uint8_t* data = nullptr;
  uint32_t length = 0;
  // The 1 makes SDL close rw even on failure; data must go back through SDL_FreeWAV.
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &data, &length)) return std::nullopt;
  SDL_AudioCVT cvt{};
  const int built =
      SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, channels, rate);
  // SDL converts in place, so the buffer needs its largest intermediate size: 1000 bytes with
  // len_mult 8 take 8000.
  const uint64_t room = static_cast<uint64_t>(length) * std::max(cvt.len_mult, 1);
  if (built < 0 || length == 0 || room > maxBytes || room > INT_MAX) {
    SDL_FreeWAV(data);
    return std::nullopt;
  }
  std::vector<uint8_t> out(room, 0);
  std::memcpy(out.data(), data, length);
  SDL_FreeWAV(data);
  size_t converted = length;
  // 0 means the format already matches, and the copied bytes stand as they are.
  if (built == 1) {
    cvt.buf = out.data();
    cvt.len = static_cast<int>(length);
    if (SDL_ConvertAudio(&cvt) != 0) return std::nullopt;
    converted = static_cast<size_t>(std::max(cvt.len_cvt, 0));
  }
  converted = std::min(converted, out.size());
  // Drops a trailing partial frame: in stereo, 4099 bytes become 4096.
  converted -= converted % (sizeof(int16_t) * static_cast<size_t>(channels));
  if (converted == 0) return std::nullopt;
  out.resize(converted);
  return out;
}

}  // namespace twd3
