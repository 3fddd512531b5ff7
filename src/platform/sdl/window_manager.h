#pragma once

struct SDL_Window;

namespace twd3 {

// Whether a window manager looks after the window's display (on X11: one has announced itself on
// the root window). Without one, nobody answers a request for full screen, so the window has to be
// moved and sized over the screen by the program itself. True where it cannot be told.
bool WindowManagerRunning(SDL_Window* window);

// Whether the display offers the graphics card to OpenGL (on X11: the DRI2 or DRI3 extension, or
// NVIDIA's own). Without it, OpenGL would be drawn by the CPU after loading a large driver, so the
// renderer is chosen as SDL's software one from the start. True where it cannot be told.
bool DirectRenderingOffered(SDL_Window* window);

}  // namespace twd3
