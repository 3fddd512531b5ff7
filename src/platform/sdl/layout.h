#pragma once

namespace twd3 {

struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// Where the 640x480 client picture and the menu bar go inside the window, in window coordinates.
// In window mode the bar sits above the picture; in full screen it is laid over the picture's top
// while shown, and the picture is centred with its aspect kept.
struct WindowLayout {
  PixelRect picture;
  PixelRect menuBar;  // empty when the bar is not shown
};

// `wholeOnly`: the picture only ever grows by whole multiples (the player's setting for sharp
// full screen), with a wider black border where the screen is not one.
WindowLayout ComputeLayout(int windowW, int windowH, int barHeight, bool fullScreen, bool menuShown,
                           bool wholeOnly = false);

// The largest whole zoom (at least 1) at which the picture, with a menu bar of `barHeight` above it
// and room for a window frame, fits a usable screen area of `usableW` x `usableH`.
int FittingScale(int usableW, int usableH, int barHeight);
// The same without holding to whole zooms: the largest (at least 1, at most 8) that fits.
double FittingFraction(int usableW, int usableH, int barHeight);

struct ClientPoint {
  int x;
  int y;
};

// A window position as a client position, held inside 0..639 x 0..479 so that the borders of a
// letterboxed screen act like the picture's own edges (the menu bar appears at the top edge).
ClientPoint WindowToClient(const PixelRect& picture, int wx, int wy);

}  // namespace twd3
