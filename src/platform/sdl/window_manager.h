#pragma once

#include <string>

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

// Takes X's protocol errors for the whole program, before SDL opens the display (SDL hands back
// to the handler it found when it closes it). Xlib's own handler ends the program with status 1
// on any error, and SDL sends an event of its own to its window from a second connection each
// time a wait wakes, which the server may reach only after the window is gone: such an event to
// a window that no longer exists is dropped; any other error is said on standard error and the
// program goes on.
void TakeDisplayErrors();

// The window's number on its display in decimal (X11's window id, as xdotool writes it), for tests
// that drive the window from outside; empty where it has none.
std::string WindowNumber(SDL_Window* window);

// Waits until the display has handled what was sent to the window so far, so that nothing still
// on its way reaches a window that is about to be destroyed.
void SyncWithDisplay(SDL_Window* window);

}  // namespace twd3
