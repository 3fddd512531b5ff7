#pragma once

#include <string>

#include "graphics/surface.h"

namespace twd3 {

class Engine;

// Loads a picture file named by the scenario into `into` (released first); empty when nothing
// could be loaded.
void LoadPicture(Engine& e, const std::string& name, Surface& into);

// Every sprite off the layer (the key colour everywhere) and every slot's file forgotten; the
// slot rectangles stay.
void ClearSpriteLayer(Engine& e);

}  // namespace twd3
