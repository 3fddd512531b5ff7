#include "platform/sdl/window_manager.h"

namespace twd3 {

// The browser looks after the canvas: full screen goes through its Fullscreen API, the renderer
// is WebGL's, and there is no display connection whose errors could end the program.
bool WindowManagerRunning(SDL_Window*) {
  return true;
}
bool DirectRenderingOffered(SDL_Window*) {
  return true;
}
void TakeDisplayErrors() {}
std::string WindowNumber(SDL_Window*) {
  return {};
}
void SyncWithDisplay(SDL_Window*) {}

}  // namespace twd3
