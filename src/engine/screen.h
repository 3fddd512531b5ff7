#pragma once

#include "graphics/keyed_copy.h"
#include "graphics/surface.h"

namespace twd3 {

class Engine;
struct SceneSurfaces;

// Lays the page's text (textLayer, keyed on (1,1,1)) over screenSurface.
void LayPageText(Engine& e);
// Dims the text window on screenSurface, lays the text back on top and presents the screen.
void ShowTextWindow(Engine& e);
// backgroundSurface with the sprite layer keyed over it, into sceneSurface.
void BuildScene(Engine& e);

}  // namespace twd3
