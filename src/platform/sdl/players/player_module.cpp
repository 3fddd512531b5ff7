#include "platform/sdl/players/player_module.h"

#include "platform/sdl/players/compressed_wave.h"
#include "platform/sdl/players/sound_stream.h"
// The page has no glib for FluidSynth: WildMIDI plays MIDI files there.
#ifdef __EMSCRIPTEN__
#include "platform/sdl/players/wild_midi.h"
#else
#include "platform/sdl/players/midi_synth.h"
#endif

namespace twd3 {
namespace {

#ifdef __EMSCRIPTEN__
using Synthesizer = WildMidi;
#else
using Synthesizer = MidiSynth;
#endif

class DecoderSource final : public MovieSource {
 public:
  explicit DecoderSource(std::unique_ptr<MovieDecoder> decoder) : d_(std::move(decoder)) {}
  MovieDecoder::Output Next() override { return d_->Next(); }
  uint64_t BytesRead() const override { return d_->BytesRead(); }
  int64_t PicturePixels() const override { return d_->PicturePixels(); }
  const std::vector<uint8_t>& Picture() const override { return d_->Picture(); }
  double PictureTime() const override { return d_->PictureTime(); }
  std::vector<int16_t>& Sound() override { return d_->Sound(); }
  bool HasSound() const override { return d_->HasSound(); }
  double FrameSeconds() const override { return d_->FrameSeconds(); }

 private:
  std::unique_ptr<MovieDecoder> d_;
};

class SynthPlayer final : public MidiPlayer {
 public:
  SynthPlayer(const std::string& soundFonts, int rate) : synth_(soundFonts, rate) {}
  bool Ready() override { return synth_.Ready(); }
  bool Reading() const override { return synth_.Reading(); }
  bool Load(const std::filesystem::path& file, std::string* why) override {
    return synth_.Load(file, why);
  }
  void Play() override { synth_.Play(); }
  bool Poll() override { return synth_.Poll(); }
  void Stop() override { synth_.Stop(); }
  void Unload() override { synth_.Unload(); }
  bool Ended() override { return synth_.Ended(); }
  bool Playing() const override { return synth_.Playing(); }

 private:
  Synthesizer synth_;
};

class StreamSource final : public SoundSource {
 public:
  explicit StreamSource(std::unique_ptr<SoundStream> stream) : s_(std::move(stream)) {}
  size_t Read(std::span<int16_t> out) override { return s_->Read(out); }
  const std::string& Error() const override { return s_->Error(); }

 private:
  std::unique_ptr<SoundStream> s_;
};

std::unique_ptr<MovieSource> OpenMovieReader(uint64_t size, FfmpegInput::ReadAt read,
                                             MovieDecoder::SoundFormat sound, std::string* why) {
  return AsMovieSource(MovieDecoder::OpenReader(size, std::move(read), sound, why));
}

std::unique_ptr<SoundSource> OpenSound(uint64_t size, FfmpegInput::ReadAt read, int rate,
                                       int channels, int64_t start, std::string* why) {
  std::unique_ptr<SoundStream> stream =
      SoundStream::Open(size, std::move(read), {rate, channels}, start, why);
  if (!stream) return nullptr;
  return std::make_unique<StreamSource>(std::move(stream));
}

std::unique_ptr<MovieSource> OpenMovie(int fd, MovieDecoder::SoundFormat sound, std::string* why) {
  return AsMovieSource(MovieDecoder::OpenDescriptor(fd, sound, why));
}

std::unique_ptr<MidiPlayer> NewMidi(const std::string& soundFonts, int rate) {
  return std::make_unique<SynthPlayer>(soundFonts, rate);
}

}  // namespace

std::unique_ptr<MovieSource> AsMovieSource(std::unique_ptr<MovieDecoder> decoder) {
  if (!decoder) return nullptr;
  return std::make_unique<DecoderSource>(std::move(decoder));
}

const PlayerModule& LinkedPlayers() {
  static const PlayerModule players = [] {
    PlayerModule p;
    p.openMovie = &OpenMovie;
    p.openMovieReader = &OpenMovieReader;
    p.openSound = &OpenSound;
    p.newMidi = &NewMidi;
    p.decodeCompressedWave = &DecodeCompressedWave;
    return p;
  }();
  return players;
}

}  // namespace twd3
