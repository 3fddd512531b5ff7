#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/common/cd_tracks.h"
#include "platform/sdl/players/player_module.h"

namespace twd3 {

// The CD audio of a disc image, played through SDL_mixer's music hook on the mixer's thread: raw
// 16-bit stereo 44.1 kHz sectors read with DiscImage::ReadAudio a few sectors at a time, and the
// sound files a cue names (Ogg, FLAC, MP3, other WAVEs) decoded as they play, so the first sample
// goes out with the next buffer the card asks for. The mixer must run at the CD's own format
// (AudioOutput opens it so).
class DiscAudio {
 public:
  DiscAudio() = default;
  ~DiscAudio() { Stop(); }
  DiscAudio(const DiscAudio&) = delete;
  DiscAudio& operator=(const DiscAudio&) = delete;

  // Plays the runs one after another from their starts. Sound files are decoded by `players`
  // (null when the players' module did not load); one that does not decode is silent for as long
  // as its runs last.
  void Play(std::shared_ptr<const DiscImage> image, std::vector<CdAudioRun> runs,
            const PlayerModule* players);
  void Stop();
  // Playing, or played to its end since the last Play.
  bool Active() const { return active_; }
  bool Ended() const { return ended_.load(std::memory_order_acquire); }
  // 0 (silent) to 128 (as read).
  void SetVolume(int level) { volume_.store(level, std::memory_order_relaxed); }
  // Why the audio stopped early (a cut image), once; empty when nothing went wrong.
  std::string TakeError();
  // The sound files that did not decode since the last call: the track, the file, why.
  struct Undecodable {
    int track = 0;
    std::string file;
    std::string why;
  };
  std::vector<Undecodable> TakeUndecodable();

 private:
  static void Fill(void* self, uint8_t* stream, int bytes);
  void FillBuffer(uint8_t* stream, int bytes);
  bool Refill();
  bool RefillDecoded(const CdAudioRun& run);
  void OpenStream(const CdAudioRun& run);
  void CloseStream();

  std::shared_ptr<const DiscImage> image_;
  std::vector<CdAudioRun> runs_;
  bool active_ = false;
  bool hooked_ = false;
  std::atomic<bool> ended_{false};
  std::atomic<int> volume_{128};
  std::mutex errorLock_;
  std::string error_;
  std::vector<Undecodable> undecodable_;

  // The mixer thread's own while hooked.
  size_t run_ = 0;
  int32_t next_ = 0;  // sectors of the run played
  std::vector<uint8_t> buffer_;
  size_t bufferPos_ = 0;
  size_t bufferEnd_ = 0;
  // The sound file being decoded, at sector `streamAt_` of its audio; a run that goes on where
  // the last one stopped in the same file keeps it.
  const PlayerModule* players_ = nullptr;
  std::unique_ptr<SoundSource> stream_;
  int streamFile_ = -1;
  int64_t streamAt_ = 0;
  bool streamFailed_ = false;
};

}  // namespace twd3
