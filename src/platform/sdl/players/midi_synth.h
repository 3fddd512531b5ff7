#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct _fluid_hashtable_t;
struct _fluid_midi_event_t;
struct _fluid_synth_t;
struct _fluid_player_t;

namespace twd3 {

// MIDI files played by one FluidSynth synthesizer that lives as long as the sound card: its
// General MIDI soundfont is read once (on a thread of its own, while the game goes on), so
// starting any later file costs no more than reading it. Its sound is SDL2_mixer's music stream while a
// file plays (Mix_HookMusic).
class MidiSynth {
 public:
  // Starts reading the soundfonts (';'-separated) at `rate` samples a second, stereo. Without
  // `toMixer` nothing is handed to SDL2_mixer and `Render` is the only way to hear it.
  MidiSynth(const std::string& soundFonts, int rate, bool toMixer = true);
  ~MidiSynth();
  MidiSynth(const MidiSynth&) = delete;
  MidiSynth& operator=(const MidiSynth&) = delete;

  // False when no soundfont could be read; waits for the reading to finish.
  bool Ready();
  // Still reading the soundfont: a file asked to play starts once it is read (`Poll`).
  bool Reading() const { return !read_; }
  // Reads a standard MIDI file, or the one a RIFF RMID file wraps; false, with why, when there is
  // none, it is larger than 16 MB or it has more tracks than FluidSynth plays.
  bool Load(const std::filesystem::path& file, std::string* why = nullptr);
  bool LoadBytes(std::vector<uint8_t> bytes, std::string* why = nullptr);
  // Plays the loaded file from its beginning on the music stream; while the soundfont is still
  // being read, as soon as it is.
  void Play();
  // Starts the file waiting for the soundfont once that is read; true while it still waits.
  bool Poll();
  void Stop();
  void Unload();
  // True once the file has been played to its end.
  bool Ended();
  bool Playing() const { return hooked_ || waiting_; }
  // The next `frames` stereo samples of the playing file (silence when none plays).
  void Render(int16_t* out, int frames);

 private:
  // A channel the reset has left without an instrument, and the one the reset would have chosen
  // for it (or a reset the file sends), given at its first note unless the file chooses first.
  struct DeferredProgram {
    bool pending = false;
    int bank = 0;
    int program = 0;
  };
  static constexpr int kChannels = 16;

  static void Fill(void* self, uint8_t* stream, int len);
  static int Send(void* self, _fluid_midi_event_t* event);
  void Start();
  void DropPlayer();
  void Reset();
  int SendSystemExclusive(_fluid_midi_event_t* event);
  void SetBankOffset(int offset);
  void SelectDeferredProgram(int channel);

  _fluid_hashtable_t* settings_ = nullptr;
  _fluid_synth_t* synth_ = nullptr;
  std::thread loader_;
  std::atomic<bool> read_{false};  // the loader has finished
  std::vector<int> fonts_;         // the ids of the soundfonts read, in reading order
  bool waiting_ = false;           // a file waits for the soundfont to play
  std::vector<uint8_t> file_;

  std::mutex lock_;  // the player, between the main thread and the audio thread
  _fluid_player_t* player_ = nullptr;
  bool hooked_ = false;
  bool toMixer_;
  // On the thread that renders, while a player plays (and on the main thread between players).
  std::array<DeferredProgram, kChannels> deferred_{};
};

}  // namespace twd3
