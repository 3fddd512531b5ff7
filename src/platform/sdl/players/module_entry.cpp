// The one symbol twd3-media.so exports: the window finds its players through it.
#include "platform/sdl/players/player_module.h"

extern "C" __attribute__((visibility("default"))) const twd3::PlayerModule* twd3_player_module() {
  return &twd3::LinkedPlayers();
}
