#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/common/cd_tracks.h"

namespace twd3 {

// The CD audio of a disc image, played through SDL_mixer's music hook: raw 16-bit stereo
// 44.1 kHz sectors read with DiscImage::ReadAudio on the mixer's thread a few sectors at a time,
// so the first sample goes out with the next buffer the card asks for. The mixer must run at the
// CD's own format (AudioOutput opens it so).
class DiscAudio {
 public:
  DiscAudio() = default;
  ~DiscAudio() { Stop(); }
  DiscAudio(const DiscAudio&) = delete;
  DiscAudio& operator=(const DiscAudio&) = delete;

  // Plays the runs one after another from their starts. Runs the image does not hold as raw
  // sectors (compressed sound files a cue names) are left out and told by Skipped().
  void Play(std::shared_ptr<const DiscImage> image, std::vector<CdAudioRun> runs);
  void Stop();
  // Playing, or played to its end since the last Play.
  bool Active() const { return active_; }
  bool Ended() const { return ended_.load(std::memory_order_acquire); }
  // 0 (silent) to 128 (as read).
  void SetVolume(int level) { volume_.store(level, std::memory_order_relaxed); }
  // Why the audio stopped early (a cut image), once; empty when nothing went wrong.
  std::string TakeError();
  // The tracks the last Play left out, once.
  std::vector<int> TakeSkipped();

 private:
  static void Fill(void* self, uint8_t* stream, int bytes);
  void FillBuffer(uint8_t* stream, int bytes);
  bool Refill();

  std::shared_ptr<const DiscImage> image_;
  std::vector<CdAudioRun> runs_;
  std::vector<int> skipped_;
  bool active_ = false;
  bool hooked_ = false;
  std::atomic<bool> ended_{false};
  std::atomic<int> volume_{128};
  std::mutex errorLock_;
  std::string error_;

  // The mixer thread's own while hooked.
  size_t run_ = 0;
  int32_t next_ = 0;  // sectors of the run played
  std::vector<uint8_t> buffer_;
  size_t bufferPos_ = 0;
  size_t bufferEnd_ = 0;
};

}  // namespace twd3
