#pragma once

struct SDL_Window;

namespace twd3 {

// Whether a window manager looks after the window's display (on X11: one has announced itself on
// the root window). Without one, nobody answers a request for full screen, so the window has to be
// moved and sized over the screen by the program itself. True where it cannot be told.
bool WindowManagerRunning(SDL_Window* window);

}  // namespace twd3
