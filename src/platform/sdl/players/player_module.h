#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/sdl/players/ffmpeg_input.h"
#include "platform/sdl/players/movie_decoder.h"

namespace twd3 {

// The players as the window sees them. FFmpeg and FluidSynth and everything they load cost a
// start about 20 MB and a hundred libraries, and most games play no movie, no MIDI file and no
// compressed wave: the players live in a module of their own (twd3-media.so, beside the program)
// that the window loads the first time a game needs one of them. Only these interfaces and plain
// standard types cross between the two.

// A movie being decoded: what MovieDecoder does, through a table the module fills in.
class MovieSource {
 public:
  virtual ~MovieSource() = default;
  virtual MovieDecoder::Output Next() = 0;
  virtual uint64_t BytesRead() const = 0;
  virtual int64_t PicturePixels() const = 0;
  virtual const std::vector<uint8_t>& Picture() const = 0;
  virtual double PictureTime() const = 0;
  virtual std::vector<int16_t>& Sound() = 0;
  virtual bool HasSound() const = 0;
  virtual double FrameSeconds() const = 0;
};

// MIDI files on the mixer's music stream: what MidiSynth does.
class MidiPlayer {
 public:
  virtual ~MidiPlayer() = default;
  virtual bool Ready() = 0;
  virtual bool Reading() const = 0;
  virtual bool Load(const std::filesystem::path& file, std::string* why) = 0;
  virtual void Play() = 0;
  virtual bool Poll() = 0;
  virtual void Stop() = 0;
  virtual void Unload() = 0;
  virtual bool Ended() = 0;
  virtual bool Playing() const = 0;
};

// A sound file decoded as it plays: what SoundStream does.
class SoundSource {
 public:
  virtual ~SoundSource() = default;
  virtual size_t Read(std::span<int16_t> out) = 0;
  virtual const std::string& Error() const = 0;
};

// What the module hands out. A module of another build (another `abi`) is refused.
struct PlayerModule {
  static constexpr uint32_t kAbi = 2;
  uint32_t abi = kAbi;
  uint32_t size = sizeof(PlayerModule);
  // See MovieDecoder::OpenDescriptor.
  std::unique_ptr<MovieSource> (*openMovie)(int fd, MovieDecoder::SoundFormat sound,
                                            std::string* why) = nullptr;
  // See MovieDecoder::OpenReader.
  std::unique_ptr<MovieSource> (*openMovieReader)(uint64_t size, FfmpegInput::ReadAt read,
                                                  MovieDecoder::SoundFormat sound,
                                                  std::string* why) = nullptr;
  // See SoundStream::Open.
  std::unique_ptr<SoundSource> (*openSound)(uint64_t size, FfmpegInput::ReadAt read, int rate,
                                            int channels, int64_t start,
                                            std::string* why) = nullptr;
  // See MidiSynth: the soundfonts start loading now.
  std::unique_ptr<MidiPlayer> (*newMidi)(const std::string& soundFonts, int rate) = nullptr;
  // See DecodeCompressedWave.
  std::optional<std::vector<uint8_t>> (*decodeCompressedWave)(std::span<const uint8_t> bytes,
                                                              int rate, int channels,
                                                              uint64_t maxBytes,
                                                              std::string* why) = nullptr;
};

// The name of the module's one exported function, `const PlayerModule* twd3_player_module()`.
inline constexpr const char* kPlayerModuleEntry = "twd3_player_module";

// The players linked into this program (the module's table, and for tests and benchmarks that
// link the players directly).
const PlayerModule& LinkedPlayers();
// A decoder opened directly, behind the interface the window plays.
std::unique_ptr<MovieSource> AsMovieSource(std::unique_ptr<MovieDecoder> decoder);

}  // namespace twd3
