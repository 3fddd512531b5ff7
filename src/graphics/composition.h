#pragma once

#include "graphics/keyed_copy.h"
#include "graphics/pixel_view.h"
#include "platform/frame.h"

namespace twd3 {

// The background with the sprite layer keyed over it, into `scene`.
void ComposeScene(ConstPixelView background, ConstPixelView spriteLayer, PixelView scene,
                  KeyColour key);

// Lays the text layer over the screen: every pixel that is not (1, 1, 1).
void OverlayTextLayer(ConstPixelView textLayer, PixelView screen);

// The text window over whatever the screen holds: halves the pixels of `textWindow` (clipped to
// the screen; InclusiveRect turns the script's corners into it), then lays the text layer over
// the screen. Presenting is the caller's.
void DrawTextWindow(PixelView screen, ConstPixelView textLayer, Rect textWindow);

}  // namespace twd3
