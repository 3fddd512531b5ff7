#pragma once

#include <cstdint>

namespace twd3 {

class Engine;

// The effects played on the picture already shown. Like the transitions they hold the thread
// until they end, time their steps on the host's clock and show every step on the window; only
// the window changes, screenSurface stays as it is.

// screenSurface shaken down and up (left and right), wrapping around at the edges: n + 1 rounds
// with amplitude factors n + 1 down to 1, offsets of factor × 0, 3, 6, 9 pixels; none for n < 0.
// Each round ends unmoved. Clicks meanwhile do not count.
void ShakeVertical(Engine& e, int32_t n);
void ShakeHorizontal(Engine& e, int32_t n);

// Zooms the window twenty-fold into the picture point (20 × (x × 64 / 20), 20 × (y × 48 / 20))
// of screenSurface and back, that point staying in place; x and y 0…9. No closing pause.
void ZoomInOut(Engine& e, int x, int y);

}  // namespace twd3
