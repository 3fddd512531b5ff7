#include "platform/sdl/audio_output.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/sdl/alsa_errors.h"

namespace twd3 {

std::string FindSoundFonts(const char* environment) {
  if (environment && *environment) return environment;
  for (const char* file :
       {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
        "/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf3/default-GM.sf3",
        "/usr/share/sounds/sf3/MuseScore_General.sf3"}) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) return file;
  }
  return {};
}

AudioOutput::~AudioOutput() {
  Close();
}

void AudioOutput::Close() {
  tried_ = true;
  if (open_) {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_CloseAudio();
    Mix_Quit();
    open_ = false;
  }
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_ = false;
}

bool AudioOutput::OpenMixer() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  subsystem_ = true;
  // A fixed output format: the movie's sound is converted to it once, in its decoder.
  if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, kChannels, 512, nullptr, 0) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    return false;
  }
  return true;
}

void AudioOutput::SetVolume(int percent) {
  mixVolume_.store((std::clamp(percent, 0, 100) * SDL_MIX_MAXVOLUME + 50) / 100,
                   std::memory_order_relaxed);
}

void AudioOutput::ScaleStream(int, void* stream, int len, void* self) {
  const int volume = static_cast<AudioOutput*>(self)->MixVolume();
  if (volume >= SDL_MIX_MAXVOLUME) return;
  auto* samples = static_cast<int16_t*>(stream);
  const size_t n = static_cast<size_t>(std::max(len, 0)) / sizeof(int16_t);
  for (size_t i = 0; i < n; ++i) {
    samples[i] = static_cast<int16_t>(samples[i] * volume / SDL_MIX_MAXVOLUME);
  }
}

bool AudioOutput::Ready() {
  if (tried_) return open_;
  tried_ = true;
  // No Mix_Init: SDL_mixer loads a track's decoder when a track of its kind is opened, and MIDI
  // is ours (players/midi_synth), so a game without CD tracks loads none.
  // SDL loads the same libasound when it tries ALSA, so the handler holds there too.
  QuietAlsaErrors();
  if (!OpenMixer()) {
    const std::string reason = SDL_GetError();
    if (warn_) warn_("twd3: no audio device (" + reason + "); playing on without sound");
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (!OpenMixer()) return false;
  }
  open_ = true;
  Mix_AllocateChannels(1);
  // On the mixed stream, before the movies' sound is added (which scales itself).
  Mix_RegisterEffect(MIX_CHANNEL_POST, &AudioOutput::ScaleStream, nullptr, this);
  soundFonts_ = FindSoundFonts(std::getenv("SDL_SOUNDFONTS"));
  if (!soundFonts_.empty()) Mix_SetSoundFonts(soundFonts_.c_str());
  return true;
}

}  // namespace twd3
