#pragma once

#include <cstdint>

#include "graphics/surface.h"

namespace twd3 {

class EngineWindow;

// Copies one picture over another of the same size (clipped to the smaller one).
void CopySurface(const Surface& from, Surface& to);
// Halves every channel inside the rectangle (edges included), clipped to the surface.
void DimRect(Surface& surface, int left, int top, int right, int bottom);
// Copies every pixel of `from` that is not exactly the key colour to `to` at (x, y), clipped.
void KeyedCopyClipped(const Surface& from, Surface& to, int x, int y, uint8_t keyRed,
                      uint8_t keyGreen, uint8_t keyBlue);

// Lays the page's text (textLayer, keyed on (1,1,1)) over screenSurface.
void OverlayTextLayer(EngineWindow& w);
// Dims the text window on screenSurface, lays the text back on top and presents the screen.
void DrawTextWindow(EngineWindow& w);
// backgroundSurface with the sprite layer keyed over it, into sceneSurface.
void ComposeScene(EngineWindow& w);

}  // namespace twd3
