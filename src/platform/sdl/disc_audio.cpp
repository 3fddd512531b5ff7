#include "platform/sdl/disc_audio.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace twd3 {

namespace {

// Sectors read at once: 8 are 107 ms of sound, a small read for any disk.
constexpr int32_t kChunkSectors = 8;

}  // namespace

void DiscAudio::Play(std::shared_ptr<const DiscImage> image, std::vector<CdAudioRun> runs) {
  Stop();
  image_ = std::move(image);
  runs_.clear();
  skipped_.clear();
  for (CdAudioRun& run : runs) {
    if (run.format == SectorFormat::kDecodedElsewhere) {
      if (skipped_.empty() || skipped_.back() != run.track) skipped_.push_back(run.track);
    } else {
      runs_.push_back(run);
    }
  }
  run_ = 0;
  next_ = 0;
  bufferPos_ = bufferEnd_ = 0;
  buffer_.assign(size_t{kChunkSectors} * kRawSectorBytes, 0);
  ended_.store(runs_.empty(), std::memory_order_release);
  active_ = true;
  Mix_HaltMusic();
  Mix_HookMusic(&DiscAudio::Fill, this);
  hooked_ = true;
}

void DiscAudio::Stop() {
  if (hooked_) {
    // Returns once the mixer's thread is out of Fill.
    Mix_HookMusic(nullptr, nullptr);
    hooked_ = false;
  }
  active_ = false;
  runs_.clear();
  image_.reset();
}

std::string DiscAudio::TakeError() {
  std::lock_guard guard(errorLock_);
  return std::exchange(error_, {});
}

std::vector<int> DiscAudio::TakeSkipped() {
  return std::exchange(skipped_, {});
}

void DiscAudio::Fill(void* self, uint8_t* stream, int bytes) {
  static_cast<DiscAudio*>(self)->FillBuffer(stream, bytes);
}

bool DiscAudio::Refill() {
  while (run_ < runs_.size()) {
    const CdAudioRun& run = runs_[run_];
    if (next_ >= run.count) {
      ++run_;
      next_ = 0;
      continue;
    }
    const int32_t count = std::min(kChunkSectors, run.count - next_);
    const size_t want = size_t(count) * kRawSectorBytes;
    std::string error;
    if (!image_->ReadAudio(run.lba + next_, count, {buffer_.data(), want}, error)) {
      {
        std::lock_guard guard(errorLock_);
        if (error_.empty()) error_ = error;
      }
      ++run_;  // the rest of a cut track is lost; the next one may still be there
      next_ = 0;
      continue;
    }
    next_ += count;
    bufferPos_ = 0;
    bufferEnd_ = want;
    return true;
  }
  return false;
}

void DiscAudio::FillBuffer(uint8_t* stream, int bytes) {
  const int volume = volume_.load(std::memory_order_relaxed);
  size_t done = 0;
  const size_t total = bytes > 0 ? static_cast<size_t>(bytes) : 0;
  while (done < total) {
    if (bufferPos_ >= bufferEnd_ && !Refill()) {
      std::memset(stream + done, 0, total - done);
      ended_.store(true, std::memory_order_release);
      return;
    }
    // Whole samples only: the sectors and the mixer's buffer both hold 4-byte frames.
    const size_t n = std::min(total - done, bufferEnd_ - bufferPos_);
    const uint8_t* from = buffer_.data() + bufferPos_;
    if (volume >= MIX_MAX_VOLUME) {
      std::memcpy(stream + done, from, n);
    } else {
      for (size_t i = 0; i + 1 < n; i += 2) {
        int16_t sample;
        std::memcpy(&sample, from + i, 2);
        sample = static_cast<int16_t>(sample * volume / MIX_MAX_VOLUME);
        std::memcpy(stream + done + i, &sample, 2);
      }
    }
    bufferPos_ += n;
    done += n;
  }
}

}  // namespace twd3
