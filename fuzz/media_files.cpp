// The readers of the files a game plays: wave sounds (SDL's reader and the conversion to the
// mixer's format), MIDI files (FluidSynth's player, rendered for a moment without a soundfont),
// AVI movies (FFmpeg, decoded picture by picture) and a disc's sound files (FFmpeg, decoded as
// they play, from the start and from a frame inside).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "platform/sdl/players/compressed_wave.h"
#include "platform/sdl/players/midi_synth.h"
#include "platform/sdl/players/movie_decoder.h"
#include "platform/sdl/players/sound_stream.h"
#include "platform/sdl/players/wave_sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  twd3::ConvertWave(bytes, 44100, 2, 64u << 20, nullptr, twd3::DecodeCompressedWave);

  static twd3::MidiSynth synth("", 44100, false);
  if (synth.LoadBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()))) {
    synth.Ready();  // the player starts at once, not after the (empty) soundfont list is read
    synth.Play();
    std::vector<int16_t> out(1024 * 2);
    for (int i = 0; i < 8 && !synth.Ended(); ++i) synth.Render(out.data(), 1024);
    synth.Stop();
  }

  if (auto movie = twd3::MovieDecoder::OpenMemory(bytes, {44100, 2}, nullptr)) {
    for (int i = 0; i < 64; ++i) {
      if (movie->Next() == twd3::MovieDecoder::Output::kEnd) break;
    }
  }

  for (const int64_t start : {int64_t{0}, int64_t{44100}}) {
    auto read = [bytes](uint64_t offset, std::span<uint8_t> out, std::string&) {
      std::memcpy(out.data(), bytes.data() + offset, out.size());
      return true;
    };
    if (auto sound = twd3::SoundStream::Open(size, read, {44100, 2}, start, nullptr)) {
      std::vector<int16_t> out(4704 * 2);
      for (int i = 0; i < 16 && !sound->Ended(); ++i) sound->Read(out);
    }
  }
  return 0;
}
