#include "platform/sdl/player_loader.h"

namespace twd3 {

// Until the players are linked into the page, a movie, a MIDI file or a compressed wave plays
// nothing there, and that is said once.
std::filesystem::path PlayerLoader::DefaultModule() {
  return {};
}

const PlayerModule* PlayerLoader::Get() {
  if (tried_) return players_;
  tried_ = true;
  error_ = "this build has no media players yet";
  if (warn_) warn_("twd3: " + error_ + "; movies, MIDI music and compressed sounds do not play");
  return nullptr;
}

}  // namespace twd3
