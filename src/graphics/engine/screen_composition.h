#pragma once

#include "graphics/keyed_copy.h"
#include "graphics/surface.h"

namespace twd3 {

class EngineWindow;
struct SceneSurfaces;

// The sprite key colour of the scene.
KeyColour SpriteKey(const SceneSurfaces& s);

// Lays the page's text (textLayer, keyed on (1,1,1)) over screenSurface.
void OverlayTextLayer(EngineWindow& w);
// Dims the text window on screenSurface, lays the text back on top and presents the screen.
void DrawTextWindow(EngineWindow& w);
// backgroundSurface with the sprite layer keyed over it, into sceneSurface.
void ComposeScene(EngineWindow& w);

}  // namespace twd3
