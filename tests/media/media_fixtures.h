#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace twd3 {

// Media files made in memory for the tests, the benchmarks and the demo game.

// A RIFF WAVE file of 16-bit PCM: `seconds` of a sine of `hz` at `amplitude` (0 for silence).
std::vector<uint8_t> MakeWave(double seconds, double hz, int amplitude, int rate = 22050,
                              int channels = 1);

// A standard MIDI file (format 0) of notes on a General MIDI `program`: each note a key number
// and its length in quarter notes, at `tempoBpm`.
struct MidiNote {
  int key;
  double quarters;
};
std::vector<uint8_t> MakeMidi(const std::vector<MidiNote>& notes, int program = 0,
                              int tempoBpm = 120);

// A RIFF WAVE file of `seconds` of a sine encoded with FFmpeg's `encoder` ("libgsm_ms",
// "libmp3lame", "adpcm_ima_wav" …) through its WAV muxer, mono; empty when it cannot be made.
std::vector<uint8_t> MakeEncodedWave(const std::string& encoder, double seconds, double hz,
                                     int amplitude, int rate);

// A sound file of `seconds` of mono sound, sample n given by `sample`, encoded with FFmpeg's
// `encoder` ("flac", "libvorbis", "libmp3lame" …) in the container `container` ("flac", "ogg",
// "mp3", "wav"); empty when it cannot be made.
std::vector<uint8_t> MakeEncodedSound(const std::string& encoder, const std::string& container,
                                      double seconds, int rate,
                                      const std::function<int16_t(int)>& sample);

// The standard MIDI file `midi` wrapped as a RIFF RMID file, as the era's tools saved them.
std::vector<uint8_t> WrapRmid(const std::vector<uint8_t>& midi);

// `midi` (format 0, one track) made a format-1 file of `tracks` tracks: the first plays the notes,
// the others hold nothing but their end.
std::vector<uint8_t> WithEmptyTracks(const std::vector<uint8_t>& midi, int tracks);

// An AVI movie encoded with FFmpeg: `frames` pictures of `width` x `height` at `fps`, each drawn
// by `draw` (frame number, then an RGB24 buffer of the picture, rows from the top), with a 16-bit
// PCM track at 22050 Hz when `withSound`: `sound` gives sample n (default a sine of 330 Hz).
// `codec` is an FFmpeg encoder name ("msvideo1", "cinepak", "ffv1" …); `container` a muxer name
// ("avi", "matroska"). False with a reason on failure.
using DrawFrame = std::function<void(int, std::vector<uint8_t>&)>;
using SoundSample = std::function<int16_t(int)>;
bool MakeMovie(const std::filesystem::path& file, const std::string& codec, int width, int height,
               int fps, int frames, const DrawFrame& draw, bool withSound,
               const std::string& container, std::string* why, const SoundSample& sound = {});

void WriteFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);

}  // namespace twd3
