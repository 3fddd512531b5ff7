#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace twd3 {

// MIDI files played by WildMIDI, the web build's synthesizer, as MidiSynth plays them natively:
// the same calls, the same files refused, the music on SDL2_mixer's music stream (Mix_HookMusic)
// and ended at its last tick. Its sound set is a timidity-style configuration of GUS patches,
// whose instruments are read when a file that plays them is started. WildMIDI is one per
// program: a second synthesizer alive at once is not ready.
class WildMidi {
 public:
  // Reads the first configuration of `configs` (';'-separated) that WildMIDI accepts, at `rate`
  // samples a second, stereo. Without `toMixer` nothing is handed to SDL2_mixer and `Render` is
  // the only way to hear it.
  WildMidi(const std::string& configs, int rate, bool toMixer = true);
  ~WildMidi();
  WildMidi(const WildMidi&) = delete;
  WildMidi& operator=(const WildMidi&) = delete;

  // False when no configuration could be read (`Error` says why).
  bool Ready() const { return initialised_; }
  // The configuration is read before the constructor returns.
  bool Reading() const { return false; }
  const std::string& Error() const { return error_; }
  bool Load(const std::filesystem::path& file, std::string* why = nullptr);
  bool LoadBytes(std::vector<uint8_t> bytes, std::string* why = nullptr);
  // Plays the loaded file from its beginning on the music stream.
  void Play();
  bool Poll() { return false; }
  void Stop();
  void Unload();
  // True once the file has been played to its last tick (or could not be started).
  bool Ended();
  bool Playing() const { return hooked_; }
  // The next `frames` stereo samples of the playing file, written over `out` (left as it is
  // where none plays or the file has ended).
  void Render(int16_t* out, int frames);

 private:
  static void Fill(void* self, uint8_t* stream, int len);
  void DropSong();

  bool initialised_ = false;
  std::string error_;
  std::vector<uint8_t> file_;
  bool toMixer_;
  bool hooked_ = false;

  std::mutex lock_;  // the song, between the main thread and the audio thread
  void* song_ = nullptr;
  bool done_ = false;
};

}  // namespace twd3
