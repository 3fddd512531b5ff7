/*
 * Feeds the mixer from a stream that reads the drive ahead, scaling the samples to the volume on
 * the way.
 */
#include "platform/sdl/drive_audio.h"

#include <SDL_mixer.h>

#include <cstring>
#include <utility>

namespace twd3 {

void DriveAudio::Play(const CdDriveSource& drive, std::vector<CdAudioRun> runs) {
  Stop();
  // Started before the hook is set, so Fill finds a running stream.
  stream_.Start(drive, std::move(runs));
  active_ = true;
  Mix_HaltMusic();
  Mix_HookMusic(&DriveAudio::Fill, this);
  hooked_ = true;
}

void DriveAudio::Stop() {
  if (hooked_) {
    // Returns once the mixer's thread is out of Fill.
    Mix_HookMusic(nullptr, nullptr);
    hooked_ = false;
  }
  active_ = false;
  stream_.Stop();
}

void DriveAudio::Fill(void* self, uint8_t* stream, int bytes) {
  auto& audio = *static_cast<DriveAudio*>(self);
  const size_t total = bytes > 0 ? static_cast<size_t>(bytes) : 0;
  const size_t got = audio.stream_.Take({stream, total});
  // Whatever the stream could not supply becomes silence; if 3000 of 4096 bytes came, the last
  // 1096 are zeroed.
  std::memset(stream + got, 0, total - got);
  const int volume = audio.volume_.load(std::memory_order_relaxed);
  if (volume >= MIX_MAX_VOLUME) return;
  for (size_t i = 0; i + 1 < got; i += 2) {
    int16_t sample;
    std::memcpy(&sample, stream + i, 2);
    sample = static_cast<int16_t>(sample * volume / MIX_MAX_VOLUME);
    std::memcpy(stream + i, &sample, 2);
  }
}

}  // namespace twd3
