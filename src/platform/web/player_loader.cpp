#include "platform/sdl/player_loader.h"

namespace twd3 {

// The page cannot load a module: its players are linked into the program.
std::filesystem::path PlayerLoader::DefaultModule() {
  return {};
}

const PlayerModule* PlayerLoader::Get() {
  tried_ = true;
  players_ = &LinkedPlayers();
  return players_;
}

}  // namespace twd3
