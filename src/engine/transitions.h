#pragma once

#include <cstdint>

#include "graphics/surface.h"

namespace twd3 {

class Engine;

// The transitions PRINT brings a new picture on with. Each holds the thread until it has
// finished, timing its steps on the host's clock, shows every step on the window, and (but for
// the plain PRINT 0) ends with a pause of kClosingPauseMs. The spiral, the dissolve, the mosaics
// and the crossfade show each step for a frame of the display at least, so that a fast machine
// does not run them through unseen.

// screenSurface onto the window in 32 passes of one-pixel columns (rows), every 32nd per pass.
void RevealColumns(Engine& e);
void RevealRows(Engine& e);
// screenSurface onto the window as a wave of single columns (rows) running through 16-pixel
// stripes: 57 (46) steps.
void RevealColumnWave(Engine& e);
void RevealRowWave(Engine& e);

// `source` into screenSurface one pixel of every 6x6 cell per step, each cell filling as an
// inward spiral from its bottom-left corner; 36 steps, each shown.
void RevealSpiral(Engine& e, const Surface& source);
// `source` into screenSurface one pixel of every 5x5 cell per step, in an order shuffled with the
// scenario's random numbers and shifted from cell to cell; 25 steps, each shown.
void RevealDissolve(Engine& e, const Surface& source);

// The window in blocks of 160, 80, 40 and 20 pixels of screenSurface, one size every `intervalMs`,
// then screenSurface itself. Clicks meanwhile do not count.
void MosaicIn(Engine& e, uint32_t intervalMs);

// From the picture on screenSurface to sceneSurface through blended frames; each frame advances
// the blend by one plus its own duration (a frame of the display at least) divided by `divisor`
// (0 counts as 1).
void Crossfade(Engine& e, int32_t divisor);

}  // namespace twd3
