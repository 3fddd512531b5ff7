#include "platform/sdl/players/wild_midi.h"

#include <SDL_mixer.h>
#include <wildmidi_lib.h>

#include "platform/sdl/players/midi_file.h"

namespace twd3 {
namespace {

// FluidSynth's 0.6 gain and WildMIDI's full volume sound alike loud with General MIDI sets.
constexpr int kMasterVolume = 100;

std::string LastError(const char* otherwise) {
  const char* error = WildMidi_GetError();
  std::string why = error ? error : otherwise;
  WildMidi_ClearError();
  return why;
}

}  // namespace

WildMidi::WildMidi(const std::string& configs, int rate, bool toMixer) : toMixer_(toMixer) {
  size_t start = 0;
  while (!initialised_ && start <= configs.size()) {
    size_t end = configs.find(';', start);
    if (end == std::string::npos) end = configs.size();
    const std::string config = configs.substr(start, end - start);
    start = end + 1;
    if (config.empty()) continue;
    // Gaussian interpolation: the patches of small sets are sampled low, and plain linear
    // interpolation makes them whistle.
    if (WildMidi_Init(config.c_str(), static_cast<uint16_t>(rate), WM_MO_ENHANCED_RESAMPLING) ==
        0) {
      initialised_ = true;
      WildMidi_MasterVolume(kMasterVolume);
      error_.clear();
    } else {
      error_ = config + ": " + LastError("it could not be read");
    }
  }
  if (!initialised_ && error_.empty()) error_ = "no sound set was given";
}

WildMidi::~WildMidi() {
  Unload();
  if (initialised_) WildMidi_Shutdown();
}

bool WildMidi::Load(const std::filesystem::path& file, std::string* why) {
  Unload();
  std::optional<std::vector<uint8_t>> bytes = ReadMidiFile(file, "twd3", why);
  if (!bytes) return false;
  file_ = std::move(*bytes);
  return true;
}

bool WildMidi::LoadBytes(std::vector<uint8_t> bytes, std::string* why) {
  Unload();
  std::optional<std::vector<uint8_t>> midi = CheckMidiBytes(std::move(bytes), "twd3", why);
  if (!midi) return false;
  file_ = std::move(*midi);
  return true;
}

void WildMidi::DropSong() {
  std::lock_guard guard(lock_);
  if (song_) WildMidi_Close(song_);
  song_ = nullptr;
  done_ = false;
}

void WildMidi::Play() {
  if (file_.empty() || !initialised_) return;
  DropSong();
  // WildMIDI reads the patches of the instruments the file plays as it opens it; it keeps the
  // events, not the bytes.
  void* song = WildMidi_OpenBuffer(file_.data(), static_cast<uint32_t>(file_.size()));
  if (!song) {
    WildMidi_ClearError();
    return;
  }
  {
    std::lock_guard guard(lock_);
    song_ = song;
  }
  if (toMixer_ && !hooked_) {
    Mix_HaltMusic();
    Mix_HookMusic(&WildMidi::Fill, this);
    hooked_ = true;
  }
}

void WildMidi::Stop() {
  if (hooked_) {
    Mix_HookMusic(nullptr, nullptr);
    hooked_ = false;
  }
  DropSong();
}

void WildMidi::Unload() {
  Stop();
  file_.clear();
}

bool WildMidi::Ended() {
  std::lock_guard guard(lock_);
  if (!song_ || done_) return true;
  // Its length is the time of its last event, as a sequencer counts it: the notes still sounding
  // then are not waited for.
  const _WM_Info* info = WildMidi_GetInfo(song_);
  return info && info->current_sample >= info->approx_total_samples;
}

void WildMidi::Render(int16_t* out, int frames) {
  std::lock_guard guard(lock_);
  if (!song_ || done_ || frames <= 0) return;
  const uint32_t bytes = static_cast<uint32_t>(frames) * 4;
  const int written = WildMidi_GetOutput(song_, reinterpret_cast<int8_t*>(out), bytes);
  if (written < 0 || static_cast<uint32_t>(written) < bytes) done_ = true;
}

void WildMidi::Fill(void* self, uint8_t* stream, int len) {
  // The stream arrives silent; the music is written before the channels are mixed in.
  static_cast<WildMidi*>(self)->Render(reinterpret_cast<int16_t*>(stream), len / 4);
}

}  // namespace twd3
