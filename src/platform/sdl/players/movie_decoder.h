#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/sdl/players/ffmpeg_input.h"

namespace twd3 {

// An AVI movie decoded with FFmpeg into whole 640x480 pictures and signed 16-bit interleaved
// sound. Only the AVI container and the codecs of its day are accepted. Knows nothing of SDL, so
// that tests and the fuzzer can drive it alone.
class MovieDecoder {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  struct SoundFormat {
    int rate = 44100;
    int channels = 2;
  };

  enum class Output { kPicture, kSound, kEnd };

  // nullptr with the reason (naming the container or codec) when the movie cannot be played.
  static std::unique_ptr<MovieDecoder> OpenFile(const std::filesystem::path& file,
                                                SoundFormat sound, std::string* why);
  // The same from an open file, which the decoder then owns (and closes, also on failure).
  static std::unique_ptr<MovieDecoder> OpenDescriptor(int fd, SoundFormat sound, std::string* why);
  // The same from a file of `size` bytes read through `read` (a file inside a disc image).
  static std::unique_ptr<MovieDecoder> OpenReader(uint64_t size, FfmpegInput::ReadAt read,
                                                  SoundFormat sound, std::string* why);
  // The same from bytes in memory, which must outlive the decoder.
  static std::unique_ptr<MovieDecoder> OpenMemory(std::span<const uint8_t> bytes,
                                                  SoundFormat sound, std::string* why);
  ~MovieDecoder();
  MovieDecoder(const MovieDecoder&) = delete;
  MovieDecoder& operator=(const MovieDecoder&) = delete;

  // Decodes until a picture or a piece of sound is ready, or the movie has ended. The work of one
  // call is bounded whatever the file holds: a call that reads 4 MB or 4096 packets without either
  // ends the movie there (the rest is padding or damage).
  Output Next();
  // The bytes read from the file so far.
  uint64_t BytesRead() const;
  // The size of the pictures in the file, before they are scaled.
  int64_t PicturePixels() const;

  // The last picture: blue, green, red per pixel, rows from the top, 640 pixels each.
  const std::vector<uint8_t>& Picture() const { return picture_; }
  // When that picture is due, in seconds from the start.
  double PictureTime() const { return pictureTime_; }
  // The sound decoded by the last call that returned Sound; the caller may take it.
  std::vector<int16_t>& Sound() { return sound_; }

  bool HasSound() const;
  double FrameSeconds() const;  // the length of one picture

  struct State;

 private:
  explicit MovieDecoder(std::unique_ptr<State> state);
  static std::unique_ptr<MovieDecoder> Open(std::unique_ptr<FfmpegInput> input, SoundFormat sound,
                                            std::string* why);

  std::unique_ptr<State> state_;
  std::vector<uint8_t> picture_;
  double pictureTime_ = 0;
  std::vector<int16_t> sound_;
};

}  // namespace twd3
