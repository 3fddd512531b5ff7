#include "platform/sdl/player_loader.h"

#include <dlfcn.h>

#include <system_error>

namespace twd3 {

std::filesystem::path PlayerLoader::DefaultModule() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path beside =
      (error ? std::filesystem::path() : self.parent_path()) / "twd3-media.so";
  // Installed, the module is PREFIX/lib/twd3/twd3-media.so for PREFIX/bin/twd3; in the build
  // folder it is beside the program, and a missing one is named there.
  if (error || std::filesystem::exists(beside, error)) return beside;
  const std::filesystem::path installed =
      self.parent_path().parent_path() / "lib" / "twd3" / "twd3-media.so";
  return std::filesystem::exists(installed, error) ? installed : beside;
}

const PlayerModule* PlayerLoader::Get() {
  if (tried_) return players_;
  tried_ = true;
  // Never closed: see the class.
  void* handle = dlopen(module_.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error_ = why ? why : "it could not be loaded";
  } else if (auto entry =
                 reinterpret_cast<const PlayerModule* (*)()>(dlsym(handle, kPlayerModuleEntry))) {
    const PlayerModule* players = entry();
    if (players && players->abi == PlayerModule::kAbi && players->size == sizeof(PlayerModule)) {
      players_ = players;
    } else {
      error_ = "it was built for another version of twd3";
    }
  } else {
    const char* why = dlerror();
    error_ = why ? why : "it has no players";
  }
  if (!players_ && warn_) {
    warn_("twd3: the media players " + module_.string() + " could not be loaded (" + error_ +
          "); movies, MIDI music and compressed sounds do not play");
  }
  return players_;
}

}  // namespace twd3
