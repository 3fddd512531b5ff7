// SDL2_mixer for the window program, loaded when the sound card is first opened. The library
// brings FluidSynth, JACK, libsndfile and a dozen more, and costs every start some 4 MB, which a
// page without sound never needs. The program is linked with these definitions in place of the
// library (tests and benchmarks link the library itself); each finds its namesake in the library
// on its first call. Nothing is called before Mix_OpenAudioDevice has succeeded except what that
// opening needs, so a library that cannot be loaded is a sound card that cannot be opened.
#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <string>

namespace {

struct Library {
  void* handle = nullptr;
  std::string error;  // why it could not be loaded
};

const Library& Mixer() {
  // Kept for the rest of the run; the players' module links the same library and shares it.
  static const Library library = [] {
    Library l;
    l.handle = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!l.handle) {
      const char* error = dlerror();
      l.error = error ? error : "libSDL2_mixer-2.0.so.0 could not be loaded";
    }
    return l;
  }();
  return library;
}

template <typename Function>
Function Find(const char* name) {
  void* handle = Mixer().handle;
  return handle ? reinterpret_cast<Function>(dlsym(handle, name)) : nullptr;
}

}  // namespace

// A definition that calls the library's function of the same name, or returns `fallback`.
#define TWD3_MIXER(result, name, params, args, fallback)       \
  extern "C" result SDLCALL name params {                      \
    static const auto function = Find<decltype(&name)>(#name); \
    if (!function) return fallback;                            \
    return function args;                                      \
  }

TWD3_MIXER(int, Mix_OpenAudioDevice,
           (int frequency, Uint16 format, int channels, int chunksize, const char* device,
            int allowed_changes),
           (frequency, format, channels, chunksize, device, allowed_changes),
           SDL_SetError("%s", Mixer().error.empty() ? "SDL2_mixer lacks Mix_OpenAudioDevice"
                                                    : Mixer().error.c_str()))
TWD3_MIXER(void, Mix_CloseAudio, (void), (), void())
TWD3_MIXER(void, Mix_Quit, (void), (), void())
TWD3_MIXER(int, Mix_AllocateChannels, (int numchans), (numchans), 0)
TWD3_MIXER(int, Mix_RegisterEffect, (int chan, Mix_EffectFunc_t f, Mix_EffectDone_t d, void* arg),
           (chan, f, d, arg), 0)
TWD3_MIXER(int, Mix_SetSoundFonts, (const char* paths), (paths), 0)
TWD3_MIXER(void, Mix_SetPostMix,
           (void(SDLCALL * mix_func)(void* udata, Uint8* stream, int len), void* arg),
           (mix_func, arg), void())
TWD3_MIXER(void, Mix_HookMusic,
           (void(SDLCALL * mix_func)(void* udata, Uint8* stream, int len), void* arg),
           (mix_func, arg), void())
TWD3_MIXER(Mix_Music*, Mix_LoadMUSType_RW, (SDL_RWops * src, Mix_MusicType type, int freesrc),
           (src, type, freesrc), nullptr)
TWD3_MIXER(void, Mix_FreeMusic, (Mix_Music * music), (music), void())
TWD3_MIXER(int, Mix_PlayMusic, (Mix_Music * music, int loops), (music, loops), -1)
TWD3_MIXER(int, Mix_PlayingMusic, (void), (), 0)
TWD3_MIXER(int, Mix_HaltMusic, (void), (), 0)
TWD3_MIXER(int, Mix_VolumeMusic, (int volume), (volume), 0)
TWD3_MIXER(Mix_Chunk*, Mix_QuickLoad_RAW, (Uint8 * mem, Uint32 len), (mem, len), nullptr)
TWD3_MIXER(void, Mix_FreeChunk, (Mix_Chunk * chunk), (chunk), void())
TWD3_MIXER(int, Mix_PlayChannelTimed, (int channel, Mix_Chunk* chunk, int loops, int ticks),
           (channel, chunk, loops, ticks), -1)
TWD3_MIXER(int, Mix_PlayChannel, (int channel, Mix_Chunk* chunk, int loops),
           (channel, chunk, loops), -1)
TWD3_MIXER(int, Mix_HaltChannel, (int channel), (channel), 0)
