#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/frame.h"
#include "platform/sdl/players/player_module.h"

namespace twd3 {

// Plays a decoded movie into the client picture, with its sound mixed into the mixer's output.
// The sound is the clock when there is any; pictures are shown when due, and one that is more
// than a frame late is skipped. Runs on the main thread through `Service`, whose work is bounded
// in bytes read and pixels decoded whatever the movie holds; only the sound's hand-over to the
// mixer crosses to the audio thread.
class AudioOutput;

class MoviePlayer {
 public:
  using Show = std::function<void(const Rect&)>;

  // `sound`: the open mixer that takes the movie's sound (at its volume); null for none.
  MoviePlayer(std::unique_ptr<MovieSource> decoder, const AudioOutput* sound, uint64_t nowMs);
  ~MoviePlayer();
  MoviePlayer(const MoviePlayer&) = delete;
  MoviePlayer& operator=(const MoviePlayer&) = delete;

  // Decodes ahead and shows the picture that is due. The result is how many milliseconds may
  // pass before the next call, or nothing once the movie has ended.
  std::optional<uint32_t> Service(uint64_t nowMs, ClientFrame& frame, const Show& show);
  bool Ended() const { return ended_; }

  // Pictures shown and skipped so far.
  int Shown() const { return shown_; }
  int Skipped() const { return skipped_; }

 private:
  struct Picture {
    std::vector<uint8_t> bgr;
    double time = 0;
  };

  static void MixIn(void* self, uint8_t* stream, int len);
  double Clock(uint64_t nowMs);
  void Decode();
  size_t SoundQueued();

  std::unique_ptr<MovieSource> decoder_;
  const AudioOutput* output_;
  bool withSound_;
  bool decoded_ = false;  // the decoder reached the end
  bool ended_ = false;
  bool soundClock_;
  uint64_t wallStartMs_;
  std::deque<Picture> pictures_;
  std::vector<std::vector<uint8_t>> spare_;
  int shown_ = 0;
  int skipped_ = 0;

  std::mutex soundLock_;
  std::vector<int16_t> sound_;  // samples not yet mixed start at soundRead_
  size_t soundRead_ = 0;
  std::atomic<uint64_t> framesPlayed_{0};
};

}  // namespace twd3
