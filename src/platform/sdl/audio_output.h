#pragma once

#include <atomic>
#include <functional>
#include <string>

namespace twd3 {

// The sound card through SDL2_mixer, opened once on first use. Without a device (no sound
// server, a headless box) it says so once and opens SDL's silent driver instead, so that music
// still ends and movies keep their clock. Channel 0 is the wave sound's.
class AudioOutput {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kChannels = 2;
  static constexpr int kWaveChannel = 0;

  explicit AudioOutput(std::function<void(const std::string&)> warn) : warn_(std::move(warn)) {}
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // True once the mixer is open; false when not even the silent driver could be opened.
  bool Ready();
  // Closes the mixer and the sound card; Ready opens nothing again.
  void Close();
  // The player's volume, 0 to 100 percent, over everything the mixer plays (music, MIDI, the
  // CD, waves) and the movies' sound; 100 leaves the samples as they are.
  void SetVolume(int percent);
  // The same as SDL's mixing volume, 0 to SDL_MIX_MAXVOLUME.
  int MixVolume() const { return mixVolume_.load(std::memory_order_relaxed); }
  // The soundfonts MIDI files play with, ';'-separated; empty when none is installed.
  const std::string& SoundFonts() const { return soundFonts_; }

 private:
  bool OpenMixer();
  static void ScaleStream(int channel, void* stream, int len, void* self);

  std::function<void(const std::string&)> warn_;
  bool tried_ = false;
  bool open_ = false;
  bool subsystem_ = false;
  std::string soundFonts_;
  std::atomic<int> mixVolume_{128};
};

// The General MIDI soundfonts to use: SDL_SOUNDFONTS when set, else the system's default and
// the ones Debian installs, the first that exists. `environment` is SDL_SOUNDFONTS (may be null).
std::string FindSoundFonts(const char* environment);

}  // namespace twd3
