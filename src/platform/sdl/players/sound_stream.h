#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/sdl/players/ffmpeg_input.h"

namespace twd3 {

// A sound file (Ogg Vorbis, FLAC, MP3, AIFF, WAVE of any of the era's formats) decoded piece by
// piece as it plays, to signed 16-bit interleaved samples at the output's rate and channels. The
// file is read through a reader, so it may lie inside a disc image; only FFmpeg's small buffers
// are held, whatever the file's length. Each Read is bounded in bytes read and packets decoded.
class SoundStream {
 public:
  struct Format {
    int rate = 44100;
    int channels = 2;
  };

  // The sound from output frame `start` on (a frame: one sample for every channel; a start past
  // the end gives no sound). Nothing, with why, when the file is not a sound file it decodes.
  static std::unique_ptr<SoundStream> Open(uint64_t size, FfmpegInput::ReadAt read, Format format,
                                           int64_t start, std::string* why);
  ~SoundStream();
  SoundStream(const SoundStream&) = delete;
  SoundStream& operator=(const SoundStream&) = delete;

  // Fills `out` (whole frames) with the next samples; fewer only once the sound has ended, or
  // when the file turns out damaged from there on (Error() says why).
  size_t Read(std::span<int16_t> out);
  bool Ended() const;
  const std::string& Error() const;
  uint64_t BytesRead() const;

  struct State;

 private:
  explicit SoundStream(std::unique_ptr<State> state);
  bool Decode();

  std::unique_ptr<State> state_;
};

}  // namespace twd3
